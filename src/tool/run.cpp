// t7tool run: assembles the source in memory as lint does (an erro stops it with lint's
// findings), loads the program into the simulator (at its addresses, or as the HEX image
// holds it with --imagem) and runs it from reset until a stop or the step limit, printing
// each output, a line per step with --traco, and the state at the end, as text or as one
// JSON object. Reads the description and the source; writes only its two streams.
#include "tool/run.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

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

struct RunOptions {
  std::uint64_t steps = kDefaultSteps;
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

// The source lines as the assembler reads them, from line 1, as the tool prints them.
std::vector<std::string> source_lines(const std::string& source) {
  std::vector<std::string> lines;
  LineReader reader(source);
  std::string line;
  while (fetch_line(line, reader) == 0) lines.push_back(printed_line(line));
  return lines;
}

// A source line without its comment, its runs of blanks made one.
std::string shown_line(const std::vector<std::string>& lines, std::int32_t number) {
  if (number < 1 || static_cast<std::size_t>(number) > lines.size()) return "";
  return code_text(lines[static_cast<std::size_t>(number - 1)]);
}

std::string where(const sim::Machine& m, std::uint16_t address) {
  const std::int32_t line = m.source_line(address);
  return word_text(address) + (line > 0 ? " (linha " + std::to_string(line) + ")" : "");
}

// Why the run stopped, in a sentence.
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
    default: return "";
  }
}

// What one step changed, as the trace shows it.
std::vector<std::string> step_changes(const sim::Machine& m, const sim::StepReport& s) {
  std::vector<std::string> changes;
  for (int i = 0; i < 16; ++i) {
    const std::uint16_t before = s.registers_before[static_cast<std::size_t>(i)];
    if (before != m.reg(i))
      changes.push_back(joined({"R", std::to_string(i), ": ", word_text(before), " -> ", word_text(m.reg(i))}));
  }
  if (s.sp_before != m.sp()) changes.push_back("SP: " + word_text(s.sp_before) + " -> " + word_text(m.sp()));
  const sim::FlagValues now = m.flags();
  const std::array<std::pair<bool, bool>, 4> flags{
      {{s.flags_before.z, now.z}, {s.flags_before.n, now.n}, {s.flags_before.c, now.c}, {s.flags_before.v, now.v}}};
  for (std::size_t f = 0; f < 4; ++f) {
    if (flags[f].first != flags[f].second)
      changes.push_back(std::string(1, sim::kFlagNames[f]) + (flags[f].second ? "=1" : "=0"));
  }
  for (const sim::MemoryChange& w : s.memory) {
    changes.push_back("M[" + word_text(w.address) + "]: " + word_text(w.before) + " -> " + word_text(w.after));
  }
  for (const auto& [port, word] : s.inputs)
    changes.push_back("entrada " + std::to_string(port) + ": " + word_text(word));
  for (const sim::Output& out : s.outputs)
    changes.push_back("porta " + std::to_string(out.port) + ": " + word_text(out.value));
  if (m.stopped() == sim::Stop::Halt) {
    changes.push_back("para");
  } else if (s.next_pc != static_cast<std::uint16_t>(s.address + 1)) {
    changes.push_back("salta para " + word_text(s.next_pc));
  }
  return changes;
}

std::string trace_line(const sim::Machine& m, const sim::StepReport& s, const std::vector<std::string>& lines) {
  std::string text = std::to_string(s.step) + " " + word_text(s.address) + " " + word_text(s.word);
  const std::int32_t line = m.source_line(s.address);
  if (line > 0) text += " linha " + std::to_string(line) + ": " + shown_line(lines, line);
  const std::vector<std::string> changes = step_changes(m, s);
  text += " | ";
  if (changes.empty()) return text + "nada muda";
  for (std::size_t i = 0; i < changes.size(); ++i) text += (i == 0 ? "" : ", ") + changes[i];
  return text;
}

// The run's result as one JSON object.
std::string result_json(const sim::Machine& m, sim::Stop stop, const RunOptions& o,
                        const std::vector<Finding>& warnings, const std::vector<std::string>& trace) {
  const std::string reason = stop != sim::Stop::Halt ? stop_reason(m, stop, o) : std::string();
  std::string out = "{" + machine_members(m, stop, {.reason = reason});
  if (!warnings.empty()) {
    out += ", \"avisos\": [";
    for (std::size_t i = 0; i < warnings.size(); ++i) out += (i == 0 ? "" : ", ") + json_finding(warnings[i]);
    out += "]";
  }
  if (o.trace) {
    out += ", \"traco\": [";
    for (std::size_t i = 0; i < trace.size(); ++i) out += (i == 0 ? "" : ", ") + trace[i];
    out += "]";
  }
  return out + "}\n";
}

// The state at the end, as text.
std::string result_text(const sim::Machine& m, sim::Stop stop, const RunOptions& o) {
  std::string out = std::string("parou: ") + sim::stop_name(stop) + ", " + stop_reason(m, stop, o) + "\n";
  out += "passos: " + std::to_string(m.steps()) + "\n";
  out += "PC: " + word_text(m.pc()) + "  SP: " + word_text(m.sp()) + "\n";
  for (int i = 0; i < 16; ++i) {
    std::string cell = "R" + std::to_string(i) + ": " + word_text(m.reg(i));
    if (i % 4 != 3) cell.resize(11, ' ');
    out += cell + (i % 4 == 3 ? "\n" : "");
  }
  const sim::FlagValues f = m.flags();
  out += std::string("flags: Z=") + (f.z ? "1" : "0") + " N=" + (f.n ? "1" : "0") + " C=" + (f.c ? "1" : "0") +
         " V=" + (f.v ? "1" : "0") + "\n";
  const std::vector<sim::MemoryChange> changed = m.changed_memory();
  if (changed.empty()) return out + "memoria alterada: nenhuma\n";
  out += "memoria alterada:\n";
  for (const sim::MemoryChange& c : changed) {
    out += "  " + word_text(c.address) + ": " + word_text(c.before) + " -> " + word_text(c.after) + "\n";
  }
  return out;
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

int run_run(Run& run, const Args& args) {
  RunOptions o;
  if (std::optional<std::string> problem = parse_options(args, o)) return run.usage(*problem);
  const std::string& description_name = args.inputs[0];
  const std::string& source_name = args.inputs[1];
  TextOut& out = run.out;
  TextOut& err = run.err;

  // The assembly, as lint sees it: its erros stop the run.
  std::vector<Finding> findings;
  std::optional<std::string> description = lint_input(run, description_name, findings);
  std::optional<std::string> source = description ? lint_input(run, source_name, findings) : std::nullopt;
  if (description && source) findings = lint_program(description_name, *description, source_name, *source);
  LintFormat format;
  format.json = o.json;
  if (has_error(findings)) {
    out << format_lint(findings, format);
    return 1;
  }

  sim::Machine m(*description);
  if (m.has_errors()) {
    std::vector<Finding> errors;
    for (const sim::EffectProblem& p : m.problems()) {
      if (p.error) errors.push_back(line_finding(p.line, Severity::Error, p.text));
    }
    run.findings(err, description_name, errors);
    return 1;
  }
  Assembly assembly;
  if (std::optional<Finding> e = assemble_text(m.instructions(), *source, assembly)) {
    run.findings(err, source_name, {*e});
    return 1;
  }
  if (o.image) {
    std::vector<std::uint16_t> words;
    std::vector<std::int32_t> lines;
    image_of(assembly, words, lines);
    m.load_image(words, lines);
  } else if (std::optional<std::string> problem = m.load(assembly)) {
    err << source_name << ": erro: " << *problem << "\n";
    return 1;
  }
  for (std::size_t p = 0; p < o.inputs.size(); ++p) {
    if (o.inputs[p]) m.set_input(static_cast<int>(p), *o.inputs[p]);
  }
  // The presets, written from a label's address over whatever the program declared there.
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
  for (const auto& [reg, word] : o.registers) m.set_register(reg, word);

  if (!o.json && !findings.empty()) out << format_lint(findings, format);
  const std::vector<std::string> lines = o.trace ? source_lines(*source) : std::vector<std::string>();
  std::vector<std::string> trace;
  sim::Stop stop = sim::Stop::StepLimit;
  if (o.trace) {
    m.set_history(1);
    for (std::uint64_t i = 0; i < o.steps; ++i) {
      const std::uint64_t before = m.steps();
      stop = m.step();
      if (m.steps() != before) {
        const std::optional<sim::StepReport> s = m.last_step();
        if (o.json) {
          trace.push_back(step_json(m, *s));
        } else {
          out << trace_line(m, *s, lines) << "\n";
          for (const sim::Output& w : s->outputs)
            out << "porta " << std::to_string(w.port) << ": " << output_value(w.value) << "\n";
        }
      }
      if (stop != sim::Stop::None) break;
    }
    if (stop == sim::Stop::None) stop = sim::Stop::StepLimit;
  } else {
    m.set_history(0);
    stop = m.run(o.steps);
    if (!o.json) {
      for (const sim::Output& w : m.outputs())
        out << "porta " << std::to_string(w.port) << ": " << output_value(w.value) << "\n";
    }
  }

  if (o.json) {
    out << result_json(m, stop, o, findings, trace);
  } else {
    out << result_text(m, stop, o);
  }
  return stop == sim::Stop::Halt ? 0 : 1;
}

}  // namespace z7::tool
