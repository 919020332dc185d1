// The machine's state and its steps as JSON (Portuguese keys): reads a Machine, writes text.
// t7tool run --json and the page's simulator (cli/wasm_sim.cpp) both write through here;
// the page asks after every step, so each member is appended to one string.
#include "tool/machine_json.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "tool/json.hpp"

namespace z7::tool {

namespace {

// Quoted because JSON has no hexadecimal numbers; the quotes also let append_memory use the same
// text as a member's key.
void append_word(std::string& out, std::uint16_t w) {
  out += '"';
  out += hex_text(w, 4);
  out += '"';
}

// Takes the widest unsigned type, so step counts and container sizes share it. The int values
// (ports, source lines) go through std::to_string directly instead, since a negative one would
// wrap to a huge number here.
void append_number(std::string& out, std::uint64_t n) { out += std::to_string(n); }

// "porta": P, "valor": "WORD"
void append_port_word(std::string& out, int port, std::uint16_t word) {
  out += "\"porta\": ";
  out += std::to_string(port);
  out += ", \"valor\": ";
  append_word(out, word);
}

// {"ADDRESS": "WORD", ...}: the words of `changes`, after the change or before it.
void append_memory(std::string& out, const std::vector<sim::MemoryChange>& changes, bool after) {
  out += '{';
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (i != 0) out += ", ";
    append_word(out, changes[i].address);
    out += ": ";
    append_word(out, after ? changes[i].after : changes[i].before);
  }
  out += '}';
}

void append_output(std::string& out, const sim::Output& output) {
  out += "{\"passo\": ";
  append_number(out, output.step);
  out += ", ";
  append_port_word(out, output.port, output.value);
  out += '}';
}

// Writes from element `from` to the end. A `from` at or past the end gives "[]", and the comma
// test compares with `from`, not 0, because the first element written may not be the vector's
// first.
void append_outputs(std::string& out, const std::vector<sim::Output>& outputs, std::size_t from) {
  out += '[';
  for (std::size_t i = from; i < outputs.size(); ++i) {
    if (i != from) out += ", ";
    append_output(out, outputs[i]);
  }
  out += ']';
}

// The stop's detail: the instruction's address and word, the port without input, the
// instruction the description gives (null when none) and its line there, and whether its
// effect lines are broken.
void append_detail(std::string& out, const sim::StopDetail& d) {
  out += "{\"endereco\": ";
  append_word(out, d.address);
  out += ", \"palavra\": ";
  append_word(out, d.word);
  out += ", \"porta\": ";
  out += std::to_string(d.port);
  out += ", \"linha_da_descricao\": ";
  out += std::to_string(d.description_line);
  out += ", \"com_erros\": ";
  out += d.broken ? "true" : "false";
  out += ", \"instrucao\": ";
  // The description may give no instruction for the word; the pointer is then null and the member
  // is a bare null, not a quoted name.
  out += d.instruction != nullptr ? json_string(d.instruction->Nome) : std::string("null");
  out += '}';
}

}  // namespace

// The text starts without a comma and ends without one, so whatever a caller appends after it has
// to begin with ", ".
std::string machine_state_members(const sim::Machine& m, sim::Stop stop, std::string_view reason) {
  std::string out = "\"parou\": \"";
  out += sim::stop_name(stop);
  out += '"';
  if (!reason.empty()) {
    out += ", \"motivo\": ";
    out += json_string(reason);
  }
  out += ", \"passos\": ";
  append_number(out, m.steps());
  out += ", \"pc\": ";
  append_word(out, m.pc());
  out += ", \"registradores\": [";
  for (int i = 0; i < 16; ++i) {
    if (i != 0) out += ", ";
    append_word(out, m.reg(i));
  }
  const sim::FlagValues f = m.flags();
  out += "], \"flags\": {\"Z\": ";
  // Written as a character: a bool appended to the string directly would become a byte of value 0
  // or 1, not a digit.
  out += f.z ? '1' : '0';
  out += ", \"N\": ";
  out += f.n ? '1' : '0';
  out += ", \"C\": ";
  out += f.c ? '1' : '0';
  out += ", \"V\": ";
  out += f.v ? '1' : '0';
  out += "}, \"sp\": ";
  append_word(out, m.sp());
  return out;
}

std::string output_json(const sim::Output& output) {
  std::string out;
  append_output(out, output);
  return out;
}

std::string memory_json(const std::vector<sim::MemoryChange>& changes, bool after) {
  std::string out;
  append_memory(out, changes, after);
  return out;
}

std::string machine_members(const sim::Machine& m, sim::Stop stop, const MachineJsonOptions& options) {
  std::string out = machine_state_members(m, stop, options.reason);
  const std::vector<sim::Output>& outputs = m.outputs();
  std::size_t from = 0;
  if (options.page) {
    from = options.outputs_from;
    // The size test comes first so that the unsigned subtraction can't wrap. With 2500 outputs and
    // outputs_from 200, 2300 would remain, so `from` moves to 1500; with 2400, the 100 left fit
    // and it stays. Past the end it also stays, and the list is empty.
    if (from < outputs.size() && outputs.size() - from > kOutputWindow) from = outputs.size() - kOutputWindow;
  }
  out += ", \"saidas\": ";
  append_outputs(out, outputs, from);
  std::vector<sim::MemoryChange> changed = m.changed_memory();
  // Taken before the window is cut, since "memoria_total" counts the words outside it too.
  const std::size_t changed_total = changed.size();
  if (options.page) {
    // Both values are clamped so that the erases stay inside the vector. With 10 changed words,
    // memory_from 4 and memory_count 3, words 4 to 6 remain; with memory_from 12, `first` is 10,
    // `count` is 0 and nothing remains.
    const std::size_t first = std::min(options.memory_from, changed.size());
    const std::size_t count = std::min(options.memory_count, changed.size() - first);
    // The tail goes before the head: erasing the head first would shift the elements, and first +
    // count would no longer mark the window's end.
    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(first + count), changed.end());
    changed.erase(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(first));
  }
  out += ", \"memoria\": ";
  append_memory(out, changed, true);
  if (!options.page) return out;

  out += ", \"linha\": ";
  out += std::to_string(m.source_line(m.pc()));
  out += ", \"detalhe\": ";
  append_detail(out, m.stop_detail());
  out += ", \"saidas_total\": ";
  append_number(out, outputs.size());
  out += ", \"saidas_de\": ";
  append_number(out, from);
  out += ", \"memoria_total\": ";
  append_number(out, changed_total);
  out += ", \"memoria_antes\": ";
  // Uses the same cut vector as "memoria", so both objects hold the same addresses and the page
  // can pair them.
  append_memory(out, changed, false);
  out += ", \"ultimo_passo\": ";
  if (const std::optional<sim::StepReport> s = m.last_step()) {
    out += step_json(m, *s);
  } else {
    out += "null";
  }
  return out;
}

// The report holds registers, flags and SP from before the step only; the values after it are read
// from `m`. Were `m` further on, changes of later steps would show as this one's.
std::string step_json(const sim::Machine& m, const sim::StepReport& s) {
  std::string out = "{\"passo\": ";
  append_number(out, s.step);
  out += ", \"endereco\": ";
  append_word(out, s.address);
  out += ", \"palavra\": ";
  append_word(out, s.word);
  out += ", \"linha\": ";
  out += std::to_string(m.source_line(s.address));
  out += ", \"pc\": ";
  append_word(out, s.next_pc);
  // Gathered apart so that the member can be left out when no register changed. A register
  // rewritten with its old value doesn't count: if only R3 goes from 0005 to 0006, the member is
  // {"R3": "0006"}.
  std::string regs;
  for (int i = 0; i < 16; ++i) {
    if (s.registers_before[static_cast<std::size_t>(i)] == m.reg(i)) continue;
    regs += regs.empty() ? "\"R" : ", \"R";
    regs += std::to_string(i);
    regs += "\": ";
    append_word(regs, m.reg(i));
  }
  if (!regs.empty()) out += ", \"registradores\": {" + regs + "}";
  const sim::FlagValues now = m.flags();
  // The pairs are before and after, and their order has to match sim::kFlagNames, which the loop
  // reads with the same index.
  const std::array<std::pair<bool, bool>, 4> flags{
      {{s.flags_before.z, now.z}, {s.flags_before.n, now.n}, {s.flags_before.c, now.c}, {s.flags_before.v, now.v}}};
  std::string changed;
  for (std::size_t f = 0; f < 4; ++f) {
    if (flags[f].first == flags[f].second) continue;
    changed += changed.empty() ? "\"" : ", \"";
    changed += sim::kFlagNames[f];
    changed += "\": ";
    changed += flags[f].second ? '1' : '0';
  }
  if (!changed.empty()) out += ", \"flags\": {" + changed + "}";
  if (s.sp_before != m.sp()) {
    out += ", \"sp\": ";
    append_word(out, m.sp());
  }
  if (!s.memory.empty()) {
    out += ", \"memoria\": ";
    append_memory(out, s.memory, true);
  }
  if (!s.inputs.empty()) {
    out += ", \"entradas\": [";
    for (std::size_t i = 0; i < s.inputs.size(); ++i) {
      out += i == 0 ? "{" : ", {";
      append_port_word(out, s.inputs[i].first, s.inputs[i].second);
      out += '}';
    }
    out += ']';
  }
  // These elements leave out the "passo" that append_output writes, since the step's object
  // already carries its number.
  if (!s.outputs.empty()) {
    out += ", \"saidas\": [";
    for (std::size_t i = 0; i < s.outputs.size(); ++i) {
      out += i == 0 ? "{" : ", {";
      append_port_word(out, s.outputs[i].port, s.outputs[i].value);
      out += '}';
    }
    out += ']';
  }
  return out + "}";
}

}  // namespace z7::tool
