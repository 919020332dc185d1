// t7tool run: assembles the source in memory as lint does (an erro stops it with lint's
// findings), or reads a HEX image; loads the program into the simulator (at its addresses,
// or as the board holds the HEX image) and runs it from reset until a stop or the step
// limit, printing each output, a line per step with --traco, and the state at the end, as
// text or as one JSON object. Everything is written as it comes, a bounded part held at a
// time. Reads the description and the program; writes only its two streams.
#include "tool/run.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "output/writers.hpp"
#include "passes/passes.hpp"
#include "sim/preset.hpp"
#include "sim/simulator.hpp"
#include "tool/assemble_text.hpp"
#include "tool/charset.hpp"
#include "tool/findings.hpp"
#include "tool/lint.hpp"
#include "tool/machine_json.hpp"
#include "tool/read_hex.hpp"

namespace z7::tool {

namespace {

constexpr std::uint64_t kDefaultSteps = 1000000;
// The steps run between two looks at the outputs and at standard output: a run keeps no
// more outputs than these steps write, and a reader waits no longer for the next ones.
constexpr std::uint64_t kChunkSteps = 1 << 16;
// The last steps before the step limit that the history keeps, where the loop that the
// program was in is looked for.
constexpr std::size_t kLoopWindow = 10000;
// An output repeated in a row: the first ones on lines of their own, the rest on one line
// with their count when the repetition ends.
constexpr std::uint64_t kRepeatsShown = 3;

struct RunOptions {
  std::uint64_t steps = kDefaultSteps;
  bool steps_given = false;
  PortInputs inputs;
  std::vector<std::pair<std::string, std::vector<std::uint16_t>>> memory;  // --memoria, by label or address
  std::vector<std::pair<int, std::uint16_t>> registers;                    // --registrador
  bool image = false;
  bool trace = false;
  bool json = false;
};

// The words of `list` ("V,V,..."), or the problem of `option VALUE` that one is not a word.
std::optional<std::string> word_list(std::string_view option, std::string_view value, std::string_view list,
                                     std::vector<std::uint16_t>& words) {
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    std::optional<std::uint16_t> w = sim::parse_word(item);
    if (!w) {
      return joined({option, " ", value, ": \"", item,
                     "\" nao e uma palavra (decimal de -32768 a 65535, ou hexadecimal com H no fim)"});
    }
    words.push_back(*w);
    if (comma == std::string_view::npos) return std::nullopt;
    list = list.substr(comma + 1);
  }
}

// "--memoria NOME=V[,V...]": the words from a label or an address on.
std::optional<std::string> memory_option(std::string_view value, RunOptions& o) {
  const std::size_t eq = value.find('=');
  const std::string_view target = value.substr(0, eq);
  const std::string usage =
      "--memoria " + std::string(value) + ": escreva NOME=V[,V...], NOME um rotulo ou um endereco";
  if (eq == std::string_view::npos || target.empty()) return usage;
  if (sim::names_address(target) && !sim::parse_word(target)) return usage + " (0100H)";
  std::vector<std::uint16_t> words;
  if (std::optional<std::string> problem = word_list("--memoria", value, value.substr(eq + 1), words)) return problem;
  o.memory.emplace_back(std::string(target), std::move(words));
  return std::nullopt;
}

// "--registrador R1=V".
std::optional<std::string> register_option(std::string_view value, RunOptions& o) {
  const std::size_t eq = value.find('=');
  std::string name(value.substr(0, eq));
  uppercase_source(name);
  const int reg = register_number(name);
  std::optional<std::uint16_t> w = eq == std::string_view::npos ? std::nullopt : sim::parse_word(value.substr(eq + 1));
  if (reg < 0 || !w) return "--registrador " + std::string(value) + ": escreva Rn=V, Rn de R0 a R15";
  o.registers.emplace_back(reg, *w);
  return std::nullopt;
}

// "P:V[,V...]": the words of port P, or the problem, which `option` ("--entrada") names.
std::optional<std::string> port_input(std::string_view option, std::string_view value, PortInputs& inputs) {
  const std::size_t colon = value.find(':');
  const std::string_view port_text = value.substr(0, colon);
  int port = -1;
  if (colon != std::string_view::npos && !port_text.empty()) {
    auto [p, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (ec != std::errc() || p != port_text.data() + port_text.size()) port = -1;
  }
  if (port < 0 || port > 15) return joined({option, " ", value, ": escreva P:V[,V...], P a porta de 0 a 15"});
  if (inputs[static_cast<std::size_t>(port)])
    return joined({option, " da porta ", std::to_string(port), " dada duas vezes"});
  std::vector<std::uint16_t> words;
  if (std::optional<std::string> problem = word_list(option, value, value.substr(colon + 1), words)) return problem;
  inputs[static_cast<std::size_t>(port)] = std::move(words);
  return std::nullopt;
}

std::optional<std::string> input_option(std::string_view value, RunOptions& o) {
  return port_input("--entrada", value, o.inputs);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The options, or the problem that makes them a usage error.
std::optional<std::string> parse_options(const Args& args, RunOptions& o) {
  for (const auto& [name, value] : args.options) {
    if (name == "--imagem") {
      o.image = true;
    } else if (name == "--traco") {
      o.trace = true;
    } else if (name == "--json") {
      o.json = true;
    } else if (name == "--entrada") {
      if (std::optional<std::string> problem = input_option(value, o)) return problem;
    } else if (name == "--memoria") {
      if (std::optional<std::string> problem = memory_option(value, o)) return problem;
    } else if (name == "--registrador") {
      if (std::optional<std::string> problem = register_option(value, o)) return problem;
    } else if (name == "--passos") {
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), o.steps);
      if (ec != std::errc() || p != value.data() + value.size() || value.empty()) {
        return "--passos " + value + ": nao e um numero de passos";
      }
      o.steps_given = true;
    }
  }
  if (args.inputs.size() != 2) return "sao precisos a descricao e o fonte";
  return std::nullopt;
}

std::string word_text(std::uint16_t w) { return hex_text(w, 4); }

// "0032 (50)", and for a word with bit 15 set its signed value too.
std::string output_value(std::uint16_t w) {
  std::string text = word_text(w) + " (" + std::to_string(w);
  if (w >= 0x8000) text += ", com sinal " + std::to_string(static_cast<int>(w) - 0x10000);
  return text + ")";
}

// The registers of --registrador, set again after each reset.
void set_registers(sim::Machine& m, const RunOptions& o) {
  for (const auto& [reg, word] : o.registers) m.set_register(reg, word);
}

// The source lines as the assembler reads them, from line 1, as read.
std::vector<std::string> source_lines(const std::string& source) {
  std::vector<std::string> lines;
  LineReader reader(source);
  std::string line;
  while (fetch_line(line, reader) == 0) lines.push_back(line);
  return lines;
}

// A source line as the trace shows it: its code (without its comment, its runs of blanks
// made one), as the tool prints it.
std::string shown_line(const std::string& line) { return printed_line(code_text(line)); }

// What the sentences about a stop and the trace need of the program, beyond the machine.
struct Program {
  std::vector<std::string> lines;                             // the source as read (none for a HEX image)
  std::vector<std::string> shown;                             // each line as the trace shows it
  std::unordered_map<std::int32_t, std::string> data_labels;  // the label of each DB line
  std::optional<std::uint16_t> last_instruction;              // the address of the last word that runs
  bool board = false;                                         // loaded as the board holds the image
};

std::string line_of(const sim::Machine& m, std::uint16_t address) {
  const std::int32_t line = m.source_line(address);
  return line > 0 ? "linha " + std::to_string(line) : std::string();
}

std::string where(const sim::Machine& m, std::uint16_t address) {
  const std::string line = line_of(m, address);
  return word_text(address) + (line.empty() ? "" : " (" + line + ")");
}

// "3", "2 e 3", "4 a 9", "2 a 4 e 8": numbers in increasing order, runs of three or more
// as their ends.
std::string number_runs(const std::vector<std::int64_t>& numbers, bool hex) {
  const auto text = [hex](std::int64_t n) {
    return hex ? word_text(static_cast<std::uint16_t>(n)) : std::to_string(n);
  };
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (j >= i + 2) {
      parts.push_back(text(numbers[i]) + " a " + text(numbers[j]));
    } else {
      for (std::size_t k = i; k <= j; ++k) parts.push_back(text(numbers[k]));
    }
    i = j + 1;
  }
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k != 0) out += k + 1 == parts.size() ? " e " : ", ";
    out += parts[k];
  }
  return out;
}

// The loop the program was in at the step limit: the steps of the history since the last
// time it was at the instruction that comes next, as ", no laco das linhas 4 a 7" (or of
// addresses, where a word has no line); empty when the history does not hold one turn.
std::string loop_text(const sim::Machine& m) {
  const std::vector<std::uint16_t> recent = m.recent_addresses();
  const auto from = std::find(recent.rbegin(), recent.rend(), m.pc());
  if (from == recent.rend()) return "";
  std::vector<std::int64_t> lines;
  std::vector<std::int64_t> addresses;
  for (auto it = recent.rbegin(); it != std::next(from); ++it) {
    addresses.push_back(*it);
    lines.push_back(m.source_line(*it));
  }
  const bool by_line = std::find(lines.begin(), lines.end(), 0) == lines.end();
  std::vector<std::int64_t>& shown = by_line ? lines : addresses;
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  if (by_line) return (shown.size() == 1 ? ", no laco da linha " : ", no laco das linhas ") + number_runs(shown, false);
  return (shown.size() == 1 ? ", no laco de uma instrucao so, em " : ", no laco das instrucoes em ") +
         number_runs(shown, true);
}

// Why the run stopped, as --json's "motivo" gives it (its values are kept as they were).
std::string stop_reason(const sim::Machine& m, sim::Stop stop, const RunOptions& o) {
  const sim::StopDetail& d = m.stop_detail();
  switch (stop) {
    case sim::Stop::Halt: return "em " + where(m, d.address);
    case sim::Stop::StepLimit:
      return "o limite de " + std::to_string(o.steps) + " passos; a proxima instrucao e a de " + where(m, m.pc());
    case sim::Stop::Input:
      return "IN em " + where(m, d.address) + " sem entrada na porta " + std::to_string(d.port) + " (--entrada " +
             std::to_string(d.port) + ":V,...)";
    case sim::Stop::Invalid:
      if (d.instruction != nullptr) {
        return "a palavra " + word_text(d.word) + " em " + where(m, d.address) + " e um dado: so " +
               d.instruction->Nome + " (linha " + std::to_string(d.description_line) + " da descricao) a da";
      }
      return "a palavra " + word_text(d.word) + " em " + where(m, d.address) + " nao e nenhuma instrucao";
    case sim::Stop::NoEffect: {
      const std::string name = d.instruction != nullptr ? d.instruction->Nome : std::string("?");
      return name + " (linha " + std::to_string(d.description_line) + " da descricao) em " + where(m, d.address) +
             (d.broken ? " tem erros nas linhas de efeito" : " nao tem linha de efeito");
    }
    case sim::Stop::ImageEnd:
      return "a execucao saiu da imagem de " + std::to_string(kImageWords) + " palavras em " + word_text(d.address);
    default: return "";
  }
}

// What the run met where it found no instruction, for a student: a DB word, a data word of
// the code (WORD), another line of the program, a word the program wrote, or memory it
// never wrote.
std::string met_at(const sim::Machine& m, const Program& p, const sim::StopDetail& d, bool written) {
  const std::int32_t line = m.source_line(d.address);
  if (const auto label = p.data_labels.find(line); label != p.data_labels.end()) {
    return "no dado " + printed_text(label->second) + " (linha " + std::to_string(line) + ")";
  }
  if (line > 0 && d.instruction != nullptr) {
    return "no dado da linha " + std::to_string(line) + " (" + d.instruction->Nome + ")";
  }
  if (line > 0) return "na linha " + std::to_string(line);
  if (written) return "numa palavra que o programa escreveu";
  return "na memoria que o programa nunca escreveu";
}

// Whether the run came to `address` from the last instruction, the word before it.
bool past_the_end(const Program& p, std::uint16_t address) {
  return p.last_instruction && address == *p.last_instruction + 1u;
}

// "depois de 3 passos a execucao passou da ultima instrucao (linha 5) e chegou a 0006";
// "chegou a 0020, depois da ultima instrucao (linha 5)" beyond the word after it (a jump
// took it there); "chegou a 0006" alone before it.
std::string arrival(const sim::Machine& m, const Program& p, std::uint16_t address) {
  std::string text = "depois de " + counted(static_cast<std::int64_t>(m.steps()), "passo", "passos") + " a execucao ";
  if (!p.last_instruction || address <= *p.last_instruction) return text + "chegou a " + word_text(address);
  const std::string line = line_of(m, *p.last_instruction);
  const std::string last = "a ultima instrucao (" + (line.empty() ? word_text(*p.last_instruction) : line) + ")";
  if (past_the_end(p, address)) return text + "passou d" + last + " e chegou a " + word_text(address);
  return text + "chegou a " + word_text(address) + ", depois d" + last;
}

// Why the run stopped, in a sentence a student reads: where, and what that means.
std::string stop_sentence(sim::Machine& m, sim::Stop stop, const RunOptions& o, const Program& p,
                          const std::vector<sim::MemoryChange>& written) {
  const sim::StopDetail& d = m.stop_detail();
  switch (stop) {
    case sim::Stop::StepLimit:
      return "o limite de " + std::to_string(o.steps) + " passos" + loop_text(m) + "; a proxima instrucao e a de " +
             where(m, m.pc());
    case sim::Stop::Input: {
      const std::string port = std::to_string(d.port);
      const std::optional<std::vector<std::uint16_t>>& given = o.inputs[static_cast<std::size_t>(d.port & 0xF)];
      std::string text = "o IN em " + where(m, d.address) + " le a porta " + port;
      if (!given) return text + ", que nao tem entrada: de as palavras com --entrada " + port + ":V,V,...";
      text += given->size() == 1 ? ", e a palavra dada a ela ja foi lida"
                                 : ", e as " + std::to_string(given->size()) + " palavras dadas a ela ja foram lidas";
      return text + ": de mais com --entrada " + port + ":V,V,...";
    }
    case sim::Stop::Invalid: {
      const bool was_written = std::any_of(written.begin(), written.end(),
                                           [&](const sim::MemoryChange& w) { return w.address == d.address; });
      std::string text = arrival(m, p, d.address) + ", " + met_at(m, p, d, was_written) + ": a palavra " +
                         word_text(d.word) + " nao e instrucao";
      if (past_the_end(p, d.address)) text += " (falta um HLT, ou um salto, no fim?)";
      return text;
    }
    case sim::Stop::NoEffect: {
      const std::string name = d.instruction != nullptr ? d.instruction->Nome : std::string("?");
      return name + " em " + where(m, d.address) +
             (d.broken ? " tem erros nas linhas de efeito" : " nao tem linha de efeito") + " na descricao (" + name +
             " esta na linha " + std::to_string(d.description_line) + " dela): o simulador nao sabe o que ela faz";
    }
    case sim::Stop::ImageEnd: {
      const std::string image = "as " + std::to_string(kImageWords) + " palavras de 0000 a " +
                                word_text(static_cast<std::uint16_t>(kImageWords - 1));
      if (d.address != kImageWords) {
        return "depois de " + counted(static_cast<std::int64_t>(m.steps()), "passo", "passos") +
               " a execucao saltou para " + word_text(d.address) + ", fora da imagem: a placa so tem " + image;
      }
      std::string text = "depois de " + counted(static_cast<std::int64_t>(m.steps()), "passo", "passos") +
                         " a execucao chegou ao fim da imagem (" + word_text(d.address) + "): a placa so tem " + image;
      if (p.last_instruction && *p.last_instruction + 1u < kImageWords) {
        const std::string line = line_of(m, *p.last_instruction);
        text += ", e as que seguem a ultima instrucao (" + (line.empty() ? word_text(*p.last_instruction) : line) +
                ") valem 0000 (falta um HLT, ou um salto, no fim?)";
      }
      return text;
    }
    default: return stop_reason(m, stop, o);
  }
}

// What one step changed, as the trace shows it: the words it read, then what it wrote. A
// step that only sets flags (a comparison) shows each flag it sets, changed or not.
std::vector<std::string> step_changes(const sim::Machine& m, const sim::StepReport& s) {
  std::vector<std::string> changes;
  for (const sim::MemoryRead& r : s.reads)
    changes.push_back("le M[" + word_text(r.address) + "]: " + word_text(r.value));
  const std::size_t reads = changes.size();
  for (int i = 0; i < 16; ++i) {
    const std::uint16_t before = s.registers_before[static_cast<std::size_t>(i)];
    if (before != m.reg(i))
      changes.push_back(joined({"R", std::to_string(i), ": ", word_text(before), " -> ", word_text(m.reg(i))}));
  }
  if (s.sp_before != m.sp()) changes.push_back("SP: " + word_text(s.sp_before) + " -> " + word_text(m.sp()));
  const bool halts = m.stopped() == sim::Stop::Halt;
  const bool jumps = !halts && s.next_pc != static_cast<std::uint16_t>(s.address + 1);
  const bool only_flags = s.flags_set != 0 && changes.size() == reads && s.memory.empty() && s.inputs.empty() &&
                          s.outputs.empty() && !jumps && !halts;
  const sim::FlagValues now = m.flags();
  const std::array<std::pair<bool, bool>, 4> flags{
      {{s.flags_before.z, now.z}, {s.flags_before.n, now.n}, {s.flags_before.c, now.c}, {s.flags_before.v, now.v}}};
  std::string set = "flags:";
  for (std::size_t f = 0; f < 4; ++f) {
    const std::string value = std::string(1, sim::kFlagNames[f]) + (flags[f].second ? "=1" : "=0");
    if (only_flags && (s.flags_set >> f & 1u) != 0) set += " " + value;
    if (!only_flags && flags[f].first != flags[f].second) changes.push_back(value);
  }
  if (only_flags) changes.push_back(set);
  for (const sim::MemoryChange& w : s.memory) {
    changes.push_back("M[" + word_text(w.address) + "]: " + word_text(w.before) + " -> " + word_text(w.after));
  }
  for (const auto& [port, word] : s.inputs)
    changes.push_back("entrada " + std::to_string(port) + ": " + word_text(word));
  for (const sim::Output& out : s.outputs)
    changes.push_back("porta " + std::to_string(out.port) + ": " + output_value(out.value));
  if (halts) {
    changes.push_back("para");
  } else if (jumps) {
    changes.push_back("salta para " + word_text(s.next_pc));
  }
  return changes;
}

std::string trace_line(const sim::Machine& m, const sim::StepReport& s, const Program& p) {
  std::string text = std::to_string(s.step) + " " + word_text(s.address) + " " + word_text(s.word);
  const std::int32_t line = m.source_line(s.address);
  if (line > 0 && static_cast<std::size_t>(line) <= p.shown.size()) {
    text += " linha " + std::to_string(line) + ": " + p.shown[static_cast<std::size_t>(line - 1)];
  }
  const std::vector<std::string> changes = step_changes(m, s);
  text += " | ";
  if (changes.empty()) return text + "nada muda\n";
  for (std::size_t i = 0; i < changes.size(); ++i) text += (i == 0 ? "" : ", ") + changes[i];
  return text + "\n";
}

// The outputs of a run without trace, each on its line as it comes; a run of one output
// repeated is held after its first kRepeatsShown lines and told with its count when it ends.
class OutputLines {
 public:
  explicit OutputLines(TextOut& out) : out_(out) {}

  void add(const sim::Output& o) {
    if (count_ > 0 && o.port == port_ && o.value == value_) {
      if (++count_ <= kRepeatsShown) line();
      return;
    }
    end();
    port_ = o.port;
    value_ = o.value;
    count_ = 1;
    line();
  }
  // The repetition that was being counted, if any, told.
  void end() {
    if (count_ > kRepeatsShown + 1) {
      out_ << "porta " << std::to_string(port_) << ": " << output_value(value_) << ", repetida "
           << std::to_string(count_ - kRepeatsShown) << " vezes\n";
    } else if (count_ == kRepeatsShown + 1) {
      line();
    }
    count_ = 0;
  }

 private:
  void line() { out_ << "porta " << std::to_string(port_) << ": " << output_value(value_) << "\n"; }

  TextOut& out_;
  int port_ = 0;
  std::uint16_t value_ = 0;
  std::uint64_t count_ = 0;
};

// Runs at most `steps` steps from where the machine stands, kChunkSteps at a time, handing
// each output to `take` and forgetting it; the last kLoopWindow steps with the history on
// when `keep_last`. Stops early once standard output has failed (nothing more gets out).
template <typename Take>
sim::Stop run_in_chunks(sim::Machine& m, std::uint64_t steps, bool keep_last, TextOut& out, Take take) {
  m.set_history(0);
  std::uint64_t left = steps;
  sim::Stop stop = steps == 0 ? m.run(0) : sim::Stop::StepLimit;
  while (left > 0 && !out.failed()) {
    const bool last = keep_last && left <= kLoopWindow;
    if (last) m.set_history(kLoopWindow);
    const std::uint64_t fast = keep_last && left > kLoopWindow ? left - kLoopWindow : left;
    const std::uint64_t n = last ? left : std::min(fast, kChunkSteps);
    const std::uint64_t before = m.steps();
    stop = m.run(n);
    left -= std::min(left, m.steps() - before);
    for (const sim::Output& o : m.outputs()) take(o);
    // What the outputs printed goes out now, not when a block is full.
    if (!m.outputs().empty()) out.flush();
    m.forget_outputs();
    if (stop != sim::Stop::StepLimit) break;
  }
  return stop;
}

// The trace's run: one step at a time, each handed to `take` as the history reports it.
template <typename Take>
sim::Stop run_traced(sim::Machine& m, std::uint64_t steps, TextOut& out, Take take) {
  m.set_history(kLoopWindow);
  sim::Stop stop = sim::Stop::StepLimit;
  for (std::uint64_t i = 0; i < steps && !out.failed(); ++i) {
    const std::uint64_t before = m.steps();
    stop = m.step();
    if (m.steps() != before) take(*m.last_step());
    m.forget_outputs();
    if (stop != sim::Stop::None) break;
  }
  return stop == sim::Stop::None ? sim::Stop::StepLimit : stop;
}

// The state at the end, as text, a line at a time.
void write_result_text(TextOut& out, sim::Machine& m, sim::Stop stop, const RunOptions& o, const Program& p) {
  const std::vector<sim::MemoryChange> written = m.written_memory();
  const std::string sentence =
      printed_text(stop == sim::Stop::Halt ? stop_reason(m, stop, o) : stop_sentence(m, stop, o, p, written));
  out << "parou: " << sim::stop_name(stop) << ", " << sentence << "\n";
  out << "passos: " << std::to_string(m.steps()) << "\n";
  out << "PC: " << word_text(m.pc()) << "  SP: " << word_text(m.sp()) << "\n";
  for (int i = 0; i < 16; ++i) {
    std::string cell = "R" + std::to_string(i) + ": " + word_text(m.reg(i));
    if (i % 4 != 3) cell.resize(11, ' ');
    out << cell << (i % 4 == 3 ? "\n" : "");
  }
  const sim::FlagValues f = m.flags();
  out << "flags: Z=" << (f.z ? "1" : "0") << " N=" << (f.n ? "1" : "0") << " C=" << (f.c ? "1" : "0")
      << " V=" << (f.v ? "1" : "0") << "\n";
  if (written.empty()) {
    out << "memoria alterada: nenhuma\n";
    return;
  }
  out << "memoria alterada:\n";
  for (const sim::MemoryChange& c : written) {
    out << "  " << word_text(c.address) << ": " << word_text(c.before) << " -> " << word_text(c.after)
        << (c.before == c.after ? " (escrita com o valor que ja tinha)\n" : "\n");
  }
}

// The run as text: the outputs as they come (or the trace), then the state; its stop.
sim::Stop run_text(TextOut& out, sim::Machine& m, const RunOptions& o, const Program& p) {
  sim::Stop stop = sim::Stop::StepLimit;
  if (o.trace) {
    if (!o.steps_given) {
      out << "traco: ate " << std::to_string(o.steps)
          << " linhas, uma por passo, ate a maquina parar (--passos N muda o limite)\n";
    }
    stop = run_traced(m, o.steps, out, [&](const sim::StepReport& s) { out << trace_line(m, s, p); });
  } else {
    OutputLines lines(out);
    stop = run_in_chunks(m, o.steps, true, out, [&](const sim::Output& w) { lines.add(w); });
    lines.end();
  }
  write_result_text(out, m, stop, o, p);
  return stop;
}

// The run as one JSON object: the trace first with --traco, each step as it is done; then
// the state at the end, the outputs, the changed words and lint's avisos. The outputs,
// which have no bound, are written as a second run from reset gives them again (the
// machine does the same steps every time). Its stop.
sim::Stop run_json(TextOut& out, TextOut& err, sim::Machine& m, const RunOptions& o,
                   const std::vector<Finding>& warnings) {
  out << "{";
  sim::Stop stop = sim::Stop::StepLimit;
  if (o.trace) {
    // Standard output holds only the object: how long its trace may be goes to standard error.
    if (!o.steps_given) {
      err << "t7tool run: traco: ate " << std::to_string(o.steps)
          << " passos em \"traco\", um objeto por passo, ate a maquina parar (--passos N muda o limite)\n";
      err.flush();
    }
    out << "\"traco\": [";
    bool first = true;
    stop = run_traced(m, o.steps, out, [&](const sim::StepReport& s) {
      out << (first ? "" : ", ") << step_json(m, s);
      first = false;
    });
    out << "], ";
  } else {
    stop = run_in_chunks(m, o.steps, false, out, [](const sim::Output&) {});
  }
  const std::string reason = stop != sim::Stop::Halt ? stop_reason(m, stop, o) : std::string();
  out << machine_state_members(m, stop, reason) << ", \"saidas\": [";
  m.reset();
  set_registers(m, o);
  bool first = true;
  run_in_chunks(m, o.steps, false, out, [&](const sim::Output& w) {
    out << (first ? "" : ", ") << output_json(w);
    first = false;
  });
  out << "], \"memoria\": " << memory_json(m.changed_memory());
  if (!warnings.empty()) {
    out << ", \"avisos\": [";
    for (std::size_t i = 0; i < warnings.size(); ++i) out << (i == 0 ? "" : ", ") << json_finding(warnings[i]);
    out << "]";
  }
  out << "}\n";
  return stop;
}

// A run that ends before the machine runs, with --json: {"parou": "...", "erros": [...],
// "avisos": [...]}, the lists left out when empty.
void write_ending_json(TextOut& out, std::string_view stopped, const std::vector<Finding>& findings) {
  out << "{\"parou\": \"" << stopped << "\"";
  for (const Severity severity : {Severity::Error, Severity::Warning}) {
    std::string list;
    for (const Finding& f : findings) {
      if (f.severity == severity) list += (list.empty() ? "" : ", ") + json_finding(f);
    }
    if (!list.empty()) out << (severity == Severity::Error ? ", \"erros\": [" : ", \"avisos\": [") << list << "]";
  }
  out << "}\n";
}

}  // namespace

InputsRead read_inputs(std::string_view text) {
  InputsRead read;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(";\n", start);
    if (end == std::string_view::npos) end = text.size();
    // The part without the blanks at its ends and around its ":" and its commas.
    std::string part;
    for (std::size_t i = start; i < end; ++i) {
      const char c = text[i];
      if (is_blank(c)) {
        std::size_t next = i;
        while (next < end && is_blank(text[next])) ++next;
        const bool edge = part.empty() || next == end || part.back() == ':' || part.back() == ',' ||
                          text[next] == ':' || text[next] == ',';
        if (!edge) part += ' ';
        i = next - 1;
        continue;
      }
      part += c;
    }
    if (!part.empty()) {
      if (std::optional<std::string> problem = port_input("entrada", part, read.ports))
        read.problems.push_back(*problem);
    }
    start = end + 1;
  }
  return read;
}

void image_of(const Assembly& a, std::vector<std::uint16_t>& words, std::vector<std::int32_t>& lines) {
  TextOut records;
  TextOut console;
  Reporter rep(console);
  write_hex_records(records, a.code_lines, rep);
  const HexImage image = read_hex(records.captured());
  for (std::size_t k = 0; k < kImageWords; ++k) words.push_back(image.word(k));
  for (const SourceLine& l : a.code_lines) {
    if (lines.size() == kImageWords) break;
    lines.push_back(l.line_number);
  }
}

namespace {

// With --imagem, the aviso of a program with DB data, which the image does not hold: at
// its first DB line.
std::optional<Finding> data_left_out(const std::string& source_name, const Assembly& a, const Program& p) {
  if (a.data_lines.empty()) return std::nullopt;
  const SourceLine& first = *a.data_lines.begin();
  Finding f;
  f.severity = Severity::Warning;
  f.code = "dados-fora-da-imagem";
  f.file = source_name;
  f.line = first.line_number;
  const std::string& line = first.line_number >= 1 && static_cast<std::size_t>(first.line_number) <= p.lines.size()
                                ? p.lines[static_cast<std::size_t>(first.line_number - 1)]
                                : std::string();
  const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
  f.column = static_cast<std::int32_t>(characters_before(line, start)) + 1;
  std::size_t end = start;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ':') ++end;
  f.end_column = static_cast<std::int32_t>(characters_before(line, end)) + 1;
  const std::string label(sim::data_label(first.text().view()));
  f.message = "a imagem .hex nao leva os dados DB: com --imagem, as palavras de " +
              (label.empty() ? std::string("desta linha") : printed_text(label)) +
              " valem 0000 na memoria, como na placa";
  f.notes.push_back("a imagem leva so as linhas de codigo, na ordem do arquivo" +
                    std::string(a.data_lines.size() == 1 ? ""
                                                         : "; nenhuma das " + std::to_string(a.data_lines.size()) +
                                                               " linhas DB entra nela"));
  f.help.push_back(
      Help{"para levar uma tabela para a placa, escreva-a no codigo com WORD (WORD #10, uma palavra por "
           "linha), como mostra o guia",
           {}});
  f.echo = true;
  f.source_line = line;
  return f;
}

// Whether `name` and `text` are a HEX image: a .hex file, or a text whose first line that
// is not blank opens a record.
bool is_hex_program(const std::string& name, const std::string& text) {
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  if (ext == ".hex") return true;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string::npos && text[first] == ':';
}

// The address of the last word that runs among `addresses`.
std::optional<std::uint16_t> last_that_runs(sim::Machine& m, const std::vector<std::uint16_t>& addresses) {
  std::optional<std::uint16_t> last;
  for (std::uint16_t a : addresses) {
    if (m.runs_word(m.memory(a)) && (!last || a > *last)) last = a;
  }
  return last;
}

}  // namespace

int run_status(std::string_view stopped) {
  for (const RunEnding& e : kRunEndings) {
    if (e.stopped == stopped) return e.status;
  }
  return 1;
}

std::string run_help() {
  std::string text =
      "Monta o fonte como o lint (sem gravar arquivo) e executa o programa desde o reset, com o\n"
      "que cada instrucao faz escrito nas linhas \"efeito:\" da descricao. Mostra cada saida\n"
      "quando acontece (porta 1: 0032 (50); uma saida repetida muitas vezes seguidas sai nas\n"
      "primeiras linhas e depois numa so, com a contagem) e, no fim, por que parou, os passos,\n"
      "o PC, os registradores, as flags e as palavras da memoria que o programa escreveu.\n"
      "Um ARQUIVO.hex (ou um texto de registros Intel HEX) no lugar do fonte roda como a imagem com\n"
      "--imagem.\n"
      "  --passos N          para depois de N instrucoes (padrao 1000000)\n"
      "  --entrada P:V,...   as palavras que IN le da porta P (0 a 15), em ordem; V em decimal\n"
      "                      (-32768 a 65535) ou em hexadecimal com H no fim (0FFFFH); uma vez por porta\n"
      "  --memoria NOME=V,...  as palavras escritas antes de rodar a partir do rotulo NOME (ou de um\n"
      "                      endereco, 0100H), por cima do que o programa declarou ali; um aviso\n"
      "                      quando passam por cima de outro rotulo\n"
      "  --registrador R=V   o valor de um registrador (R0 a R15) antes de rodar\n"
      "  --imagem            carrega so a imagem HEX de 128 palavras, como a placa, e nao os dados DB\n"
      "                      (avisa quando ha DB), e para no fim da imagem\n"
      "  --traco             uma linha por passo: passo, endereco, palavra, linha do fonte e o que mudou\n"
      "  --json              um objeto JSON, com \"parou\" sempre\n"
      "Paradas (\"parou\") e a saida de cada uma:\n";
  for (const RunEnding& e : kRunEndings) {
    std::string name(e.stopped);
    name.resize(15, ' ');
    text += "  " + name + std::to_string(e.status) + "  " + std::string(e.meaning) + "\n";
  }
  // "Saida: 0 hlt, 1 arquivo ou descricao, 2 uso errado, 3 montagem, ...", wrapped.
  std::vector<std::string> items;
  for (const RunEnding& e : kRunEndings) {
    if (e.status == 1) continue;
    items.push_back(joined({std::to_string(e.status), " ", e.stopped}));
    if (e.status == 0) items.insert(items.end(), {"1 arquivo ou descricao", "2 uso errado"});
  }
  std::string line = "Saida:";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 == items.size() ? "." : ",");
    if (line.size() + 1 + item.size() > 88) {
      text += line + "\n";
      line = "      ";
    }
    line += " " + item;
  }
  return text + line + "\n";
}

int run_run(Run& run, const Args& args) {
  RunOptions o;
  if (std::optional<std::string> problem = parse_options(args, o)) return run.usage(*problem);
  const std::string& description_name = args.inputs[0];
  const std::string& source_name = args.inputs[1];
  TextOut& out = run.out;
  TextOut& err = run.err;

  // The files: a failure to read one ends the run as lint reports it.
  std::vector<Finding> findings;
  std::optional<std::string> description = lint_input(run, description_name, findings);
  std::optional<std::string> source = description ? lint_input(run, source_name, findings) : std::nullopt;
  if (!description || !source) {
    if (o.json) {
      write_ending_json(out, "arquivo", findings);
    } else {
      out << format_lint(findings, LintFormat{});
    }
    return run_status("arquivo");
  }
  if (run.swapped(description_name, *description, source_name, *source)) return 2;
  const bool hex = is_hex_program(source_name, *source);

  // The assembly, as lint sees it: its erros stop the run.
  LintFormat format;
  format.json = o.json;
  if (!hex) {
    findings = lint_program(description_name, *description, source_name, *source);
    if (has_error(findings)) {
      if (o.json) {
        write_ending_json(out, "montagem", findings);
      } else {
        out << format_lint(findings, format);
      }
      return run_status("montagem");
    }
  }

  sim::Machine m(*description);
  if (m.has_errors()) {
    std::vector<Finding> errors;
    for (const sim::EffectProblem& p : m.problems()) {
      if (!p.error) continue;
      errors.push_back(line_finding(p.line, Severity::Error, p.text));
      errors.back().file = description_name;
    }
    run.findings(err, description_name, errors);
    if (o.json) write_ending_json(out, "descricao", errors);
    return run_status("descricao");
  }

  Program p;
  p.board = hex || o.image;
  std::vector<std::uint16_t> code_addresses;
  Assembly assembly;  // none for a HEX image
  if (hex) {
    HexImage image = read_hex(*source);
    if (!image.errors.empty()) {
      run.findings(err, source_name, image.errors);
      for (Finding& f : image.errors) f.file = source_name;
      if (o.json) write_ending_json(out, "arquivo", image.errors);
      return run_status("arquivo");
    }
    std::vector<std::uint16_t> words;
    for (std::size_t k = 0; k < kImageWords; ++k) words.push_back(image.word(k));
    m.load_image(words, {}, true);
    for (std::size_t k = 0; k < kImageWords; ++k) {
      if (words[k] != 0) code_addresses.push_back(static_cast<std::uint16_t>(k));
    }
  } else {
    p.lines = source_lines(*source);
    if (std::optional<Finding> e = assemble_text(m.instructions(), *source, assembly)) {
      run.findings(err, source_name, {*e});
      if (o.json) write_ending_json(out, "montagem", {*e});
      return run_status("montagem");
    }
    if (o.image) {
      std::vector<std::uint16_t> words;
      std::vector<std::int32_t> lines;
      image_of(assembly, words, lines);
      m.load_image(words, lines, true);
      for (std::size_t k = 0; k < lines.size(); ++k) code_addresses.push_back(static_cast<std::uint16_t>(k));
      if (std::optional<Finding> f = data_left_out(source_name, assembly, p)) findings.push_back(std::move(*f));
    } else {
      if (std::optional<std::string> problem = m.load(assembly)) {
        err << source_name << ": erro: " << printed_text(*problem) << "\n";
        if (o.json) write_ending_json(out, "montagem", {line_finding(0, Severity::Error, *problem)});
        return run_status("montagem");
      }
      for (const SourceLine& l : assembly.code_lines)
        code_addresses.push_back(static_cast<std::uint16_t>(hex_value(l.address.view())));
    }
    for (const SourceLine& l : assembly.data_lines) {
      if (const std::string_view label = sim::data_label(l.text().view()); !label.empty())
        p.data_labels.emplace(l.line_number, std::string(label));
    }
    if (o.trace && !o.json) {
      for (const std::string& line : p.lines) p.shown.push_back(shown_line(line));
    }
  }
  for (std::size_t port = 0; port < o.inputs.size(); ++port) {
    if (o.inputs[port]) m.set_input(static_cast<int>(port), *o.inputs[port]);
  }
  // The presets, written from a label's address over whatever the program declared there
  // (a HEX image has no labels, only addresses).
  const sim::ProgramLabels labels(assembly);
  for (const auto& [target, words] : o.memory) {
    std::optional<std::uint16_t> base = sim::names_address(target) ? sim::parse_word(target) : labels.address(target);
    if (!base) return run.usage(joined({"--memoria ", target, ": o programa nao tem o rotulo ", target}));
    if (std::string into = sim::names_address(target) ? "" : labels.overrun(*base, words.size()); !into.empty()) {
      (o.json ? err : out) << source_name << ": aviso: --memoria " << target << ": as " << std::to_string(words.size())
                           << " palavras passam por cima de " << into << " (o programa declarou menos palavras em "
                           << target << ")\n";
    }
    for (std::size_t k = 0; k < words.size(); ++k) m.preset_memory(static_cast<std::uint16_t>(*base + k), words[k]);
  }
  set_registers(m, o);
  p.last_instruction = last_that_runs(m, code_addresses);

  if (o.json) return run_status(sim::stop_name(run_json(out, err, m, o, findings)));
  if (!findings.empty()) out << format_lint(findings, format);
  return run_status(sim::stop_name(run_text(out, m, o, p)));
}

}  // namespace z7::tool
