// The simulator in the page (built with Emscripten beside wasm_main.cpp): one machine made
// from the description and loaded with the program the passes make of a source, at its
// addresses or as the HEX image holds it; stepped, run, reset and taken back by the page,
// which reads the state as JSON (UTF-8). Reads the bytes the page hands over; writes one
// buffer.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "passes/passes.hpp"
#include "sim/simulator.hpp"
#include "tool/json.hpp"

namespace {

std::unique_ptr<z7::sim::Machine> g_machine;
std::string g_sim_answer;

std::string hex4(std::uint16_t w) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[w >> 12], kDigits[(w >> 8) & 15], kDigits[(w >> 4) & 15], kDigits[w & 15]};
}

void append_word(std::string& out, std::uint16_t w) { out += "\"" + hex4(w) + "\""; }

void append_text(std::string& out, const std::string& text) { out += z7::tool::json_string(text); }

void append_registers(std::string& out, const std::array<std::uint16_t, 16>& regs) {
  out += "[";
  for (std::size_t i = 0; i < regs.size(); ++i) {
    if (i != 0) out += ", ";
    append_word(out, regs[i]);
  }
  out += "]";
}

void append_flags(std::string& out, const z7::sim::FlagValues& f) {
  out += "{\"Z\": " + std::to_string(f.z ? 1 : 0) + ", \"N\": " + std::to_string(f.n ? 1 : 0) +
         ", \"C\": " + std::to_string(f.c ? 1 : 0) + ", \"V\": " + std::to_string(f.v ? 1 : 0) + "}";
}

int stop_code(z7::sim::Stop s) { return static_cast<int>(s); }

}  // namespace

extern "C" {

// Makes the machine from the description and loads the source's program: at its addresses,
// or, when `image_count` words are given, those words at 0, 1, ... with their source lines
// (the HEX image as the board is loaded). Returns 0 when loaded; 1 when the effect lines
// have errors, 2 when the source does not assemble, 3 when the load is refused; the answer
// then holds {"problems": [{line, error, text}]} or {"error": text}.
EMSCRIPTEN_KEEPALIVE int z7_sim_load(const char* description, int description_size, const char* source, int source_size,
                                     const std::uint16_t* image, int image_count, const std::int32_t* lines) {
  g_machine = std::make_unique<z7::sim::Machine>(std::string(description, static_cast<std::size_t>(description_size)));
  g_sim_answer = "{\"problems\": [";
  bool first = true;
  for (const z7::sim::EffectProblem& p : g_machine->problems()) {
    if (!first) g_sim_answer += ", ";
    first = false;
    g_sim_answer +=
        "{\"line\": " + std::to_string(p.line) + ", \"error\": " + (p.error ? "true" : "false") + ", \"text\": ";
    append_text(g_sim_answer, p.text);
    g_sim_answer += "}";
  }
  g_sim_answer += "]}";
  if (g_machine->has_errors()) return 1;
  if (image_count > 0) {
    g_machine->load_image(std::vector<std::uint16_t>(image, image + image_count),
                          std::vector<std::int32_t>(lines, lines + image_count));
    return 0;
  }
  z7::TextOut quiet;
  z7::Reporter rep(quiet);
  z7::Assembly assembly;
  z7::run_passes(g_machine->instructions(),
                 z7::SourceInput::text(std::string(source, static_cast<std::size_t>(source_size))), assembly, rep);
  if (rep.failed()) {
    g_sim_answer = "{\"error\": \"o programa nao monta\"}";
    return 2;
  }
  if (std::optional<std::string> problem = g_machine->load(assembly)) {
    g_sim_answer = "{\"error\": ";
    append_text(g_sim_answer, *problem);
    g_sim_answer += "}";
    return 3;
  }
  return 0;
}

// The words IN takes from a port, first to last.
EMSCRIPTEN_KEEPALIVE void z7_sim_input(int port, const std::uint16_t* words, int count) {
  if (g_machine && port >= 0 && port < 16) g_machine->set_input(port, std::vector<std::uint16_t>(words, words + count));
}

EMSCRIPTEN_KEEPALIVE void z7_sim_breakpoint(int address, int on) {
  if (g_machine) g_machine->set_breakpoint(static_cast<std::uint16_t>(address), on != 0);
}

EMSCRIPTEN_KEEPALIVE void z7_sim_reset() {
  if (g_machine) g_machine->reset();
}

// One step; the Stop.
EMSCRIPTEN_KEEPALIVE int z7_sim_step() { return g_machine ? stop_code(g_machine->step()) : -1; }

// The largest step limit of a run: 2^53 - 1, up to which a double (the page's numbers)
// holds every whole number exactly. The page states it when it refuses a limit.
constexpr double kMaxSteps = 9007199254740991.0;
EMSCRIPTEN_KEEPALIVE double z7_sim_max_steps() { return kMaxSteps; }

// A run of at most `max_steps` (a double: the page's numbers); the Stop, -1 without a
// machine, or -2 (nothing runs) for a limit that is not a whole number from 1 to
// kMaxSteps. The first kHistorySteps steps are kept, so that a short program can be
// stepped back from its stop; a run that goes on past them goes on without history, at
// full speed, and the history starts again when it stops.
EMSCRIPTEN_KEEPALIVE int z7_sim_run(double max_steps) {
  constexpr std::uint64_t kHistorySteps = 10000;
  if (!g_machine) return -1;
  // In range before the conversion, which is undefined for a double past 2^64.
  if (!(max_steps >= 1 && max_steps <= kMaxSteps && max_steps == std::floor(max_steps))) return -2;
  const auto steps = static_cast<std::uint64_t>(max_steps);
  z7::sim::Stop stop = g_machine->run(std::min(steps, kHistorySteps));
  if (stop != z7::sim::Stop::StepLimit || steps <= kHistorySteps) return stop_code(stop);
  g_machine->set_history(0);
  stop = g_machine->run(steps - kHistorySteps);
  g_machine->set_history(kHistorySteps);
  return stop_code(stop);
}
EMSCRIPTEN_KEEPALIVE int z7_sim_undo() { return g_machine && g_machine->undo() ? 1 : 0; }

// The state as one JSON object: the last stop, steps, PC, SP, registers, flags, the source
// line at PC, the outputs from number `outputs_from` on (at most 1,000 of them, the last
// ones, and how many there are), the words the run changed, and what the last step changed.
EMSCRIPTEN_KEEPALIVE int z7_sim_state(int outputs_from) {
  g_sim_answer.clear();
  if (!g_machine) return 0;
  const z7::sim::Machine& m = *g_machine;
  std::string& out = g_sim_answer;
  out = "{\"stop\": \"" + std::string(z7::sim::stop_name(m.stopped())) + "\", \"steps\": " + std::to_string(m.steps()) +
        ", \"pc\": ";
  append_word(out, m.pc());
  out += ", \"sp\": ";
  append_word(out, m.sp());
  out += ", \"line\": " + std::to_string(m.source_line(m.pc())) + ", \"registers\": ";
  append_registers(out, m.registers());
  out += ", \"flags\": ";
  append_flags(out, m.flags());
  const z7::sim::StopDetail& d = m.stop_detail();
  out += ", \"detail\": {\"address\": ";
  append_word(out, d.address);
  out += ", \"word\": ";
  append_word(out, d.word);
  out += ", \"port\": " + std::to_string(d.port) + ", \"description_line\": " + std::to_string(d.description_line) +
         ", \"broken\": " + (d.broken ? "true" : "false") + ", \"instruction\": ";
  if (d.instruction != nullptr) {
    append_text(out, d.instruction->Nome);
  } else {
    out += "null";
  }
  const std::vector<z7::sim::Output>& outputs = m.outputs();
  std::size_t from = outputs_from > 0 ? static_cast<std::size_t>(outputs_from) : 0;
  if (outputs.size() > from + 1000) from = outputs.size() - 1000;
  out += "}, \"output_count\": " + std::to_string(outputs.size()) + ", \"outputs_from\": " + std::to_string(from) +
         ", \"outputs\": [";
  for (std::size_t i = from; i < outputs.size(); ++i) {
    if (i != from) out += ", ";
    out += "{\"step\": " + std::to_string(outputs[i].step) + ", \"port\": " + std::to_string(outputs[i].port) +
           ", \"value\": ";
    append_word(out, outputs[i].value);
    out += "}";
  }
  out += "], \"changed\": [";
  bool first = true;
  for (const z7::sim::MemoryChange& c : m.changed_memory()) {
    if (!first) out += ", ";
    first = false;
    out += "{\"address\": ";
    append_word(out, c.address);
    out += ", \"before\": ";
    append_word(out, c.before);
    out += ", \"after\": ";
    append_word(out, c.after);
    out += "}";
  }
  out += "], \"last\": ";
  if (std::optional<z7::sim::StepReport> s = m.last_step()) {
    out += "{\"address\": ";
    append_word(out, s->address);
    out += ", \"registers_before\": ";
    append_registers(out, s->registers_before);
    out += ", \"sp_before\": ";
    append_word(out, s->sp_before);
    out += ", \"flags_before\": ";
    append_flags(out, s->flags_before);
    out += ", \"memory\": [";
    for (std::size_t i = 0; i < s->memory.size(); ++i) {
      if (i != 0) out += ", ";
      out += "{\"address\": ";
      append_word(out, s->memory[i].address);
      out += ", \"after\": ";
      append_word(out, s->memory[i].after);
      out += "}";
    }
    out += "]}";
  } else {
    out += "null";
  }
  out += "}";
  return 1;
}

// A word of memory, for the cells the page shows.
EMSCRIPTEN_KEEPALIVE int z7_sim_memory(int address) {
  return g_machine ? g_machine->memory(static_cast<std::uint16_t>(address)) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* z7_sim_answer_data() { return g_sim_answer.data(); }
EMSCRIPTEN_KEEPALIVE int z7_sim_answer_size() { return static_cast<int>(g_sim_answer.size()); }

}  // extern "C"
