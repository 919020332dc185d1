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
#include "tool/machine_json.hpp"

namespace {

std::unique_ptr<z7::sim::Machine> g_machine;
std::string g_sim_answer;

void append_text(std::string& out, const std::string& text) { out += z7::tool::json_string(text); }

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

// The state as one JSON object, as t7tool run --json writes it, with the page's members:
// the source line at PC, the stop's detail, the outputs from number `outputs_from` on (at
// most 1,000 of them, the last ones, and how many there are), the changed words as loaded,
// and what the last step changed (tool/machine_json.hpp).
EMSCRIPTEN_KEEPALIVE int z7_sim_state(int outputs_from) {
  g_sim_answer.clear();
  if (!g_machine) return 0;
  const z7::tool::MachineJsonOptions page = {
      .page = true, .outputs_from = outputs_from > 0 ? static_cast<std::size_t>(outputs_from) : 0};
  g_sim_answer = "{" + z7::tool::machine_members(*g_machine, g_machine->stopped(), page) + "}";
  return 1;
}

// A word of memory, for the cells the page shows.
EMSCRIPTEN_KEEPALIVE int z7_sim_memory(int address) {
  return g_machine ? g_machine->memory(static_cast<std::uint16_t>(address)) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* z7_sim_answer_data() { return g_sim_answer.data(); }
EMSCRIPTEN_KEEPALIVE int z7_sim_answer_size() { return static_cast<int>(g_sim_answer.size()); }

}  // extern "C"
