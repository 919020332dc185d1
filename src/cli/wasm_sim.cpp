// The simulator in the page (built with Emscripten beside wasm_main.cpp): one machine made
// from the description and loaded with the program the passes make of a source, at its
// addresses or as the HEX image holds it; its inputs read from the page's field and its
// breakpoints given by source line; stepped, run in slices (so that the page can stop a run
// between two of them), reset and taken back by the page, which reads the state as JSON
// (UTF-8, t7tool's texts with their accents). Reads the bytes the page hands over; writes
// one buffer.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "passes/passes.hpp"
#include "sim/simulator.hpp"
#include "sim/sliced_run.hpp"
#include "tool/accents.hpp"
#include "tool/json.hpp"
#include "tool/machine_json.hpp"
#include "tool/run.hpp"

namespace {

// How many steps back Voltar um passo can go, whatever the run's length.
constexpr std::size_t kHistorySteps = 10000;

std::unique_ptr<z7::sim::Machine> g_machine;
std::unique_ptr<z7::sim::SlicedRun> g_run;  // the run in progress, between two slices
bool g_run_keeps = true;                    // whether it keeps its last steps
std::vector<bool> g_breakpoints;            // the addresses that hold one
std::string g_sim_answer;

void append_text(std::string& out, const std::string& text) { out += z7::tool::json_string(z7::tool::accented(text)); }

int stop_code(z7::sim::Stop s) { return static_cast<int>(s); }

// A count of steps from the page's numbers: none below 0 (or not a number), at most the
// largest 64-bit count.
std::uint64_t step_count(double steps) {
  if (!(steps > 0)) return 0;
  if (steps >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(steps);
}

// A run in progress ends before the machine does anything else: its history is put back.
void finish_run() {
  if (!g_run) return;
  g_run->finish();
  g_run.reset();
  // A run that kept no history leaves the machine without one: the steps after it keep theirs.
  if (!g_run_keeps) g_machine->set_history(kHistorySteps);
}

}  // namespace

extern "C" {

// Makes the machine from the description and loads the source's program: at its addresses,
// or, with `image`, the words of its HEX image at 0, 1, ... with their source lines (as the
// board is loaded: a run stops where it leaves them). Returns 0 when loaded; 1 when the
// effect lines have errors, 2 when the source does not assemble, 3 when the load is
// refused; the answer then holds {"problems": [{line, error, text}]} or {"error": text}.
EMSCRIPTEN_KEEPALIVE int z7_sim_load(const char* description, int description_size, const char* source, int source_size,
                                     int image) {
  g_run.reset();
  g_machine = std::make_unique<z7::sim::Machine>(std::string(description, static_cast<std::size_t>(description_size)));
  g_breakpoints.assign(65536, false);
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
  z7::TextOut quiet;
  z7::Reporter rep(quiet);
  z7::Assembly assembly;
  z7::run_passes(g_machine->instructions(),
                 z7::SourceInput::text(std::string(source, static_cast<std::size_t>(source_size))), assembly, rep);
  if (rep.failed()) {
    g_sim_answer = "{\"error\": ";
    append_text(g_sim_answer, "o programa nao monta");
    g_sim_answer += "}";
    return 2;
  }
  if (image != 0) {
    std::vector<std::uint16_t> words;
    std::vector<std::int32_t> lines;
    z7::tool::image_of(assembly, words, lines);
    g_machine->load_image(words, lines, true);
    return 0;
  }
  if (std::optional<std::string> problem = g_machine->load(assembly)) {
    g_sim_answer = "{\"error\": ";
    append_text(g_sim_answer, *problem);
    g_sim_answer += "}";
    return 3;
  }
  return 0;
}

// The inputs of the page's field ("3: 5, -2, 0FFH; 4: 1"), read as t7tool run's --entrada
// reads each port's words. `fresh` (after a reset): every port from its first word; else
// each port keeps the words it gave since the reset and goes on with the words after them.
// The answer holds {"problems": [text, ...]}; returns how many there are.
EMSCRIPTEN_KEEPALIVE int z7_sim_inputs(const char* text, int size, int fresh) {
  const z7::tool::InputsRead read = z7::tool::read_inputs(std::string(text, static_cast<std::size_t>(size)));
  g_sim_answer = "{\"problems\": [";
  for (std::size_t i = 0; i < read.problems.size(); ++i) {
    if (i != 0) g_sim_answer += ", ";
    append_text(g_sim_answer, read.problems[i]);
  }
  g_sim_answer += "]}";
  if (g_machine) {
    finish_run();
    for (int port = 0; port < 16; ++port) {
      std::vector<std::uint16_t> words =
          read.ports[static_cast<std::size_t>(port)].value_or(std::vector<std::uint16_t>{});
      if (fresh != 0) {
        g_machine->set_input(port, std::move(words));
      } else {
        g_machine->replace_input(port, std::move(words));
      }
    }
  }
  return static_cast<int>(read.problems.size());
}

// The breakpoints: every address whose word comes from one of the `count` source lines.
EMSCRIPTEN_KEEPALIVE void z7_sim_breakpoints(const std::int32_t* lines, int count) {
  if (!g_machine) return;
  const std::unordered_set<std::int32_t> wanted(lines, lines + count);
  for (std::size_t a = 0; a < g_breakpoints.size(); ++a) {
    const auto address = static_cast<std::uint16_t>(a);
    const std::int32_t line = g_machine->source_line(address);
    const bool on = line > 0 && wanted.count(line) != 0;
    if (on == g_breakpoints[a]) continue;
    g_breakpoints[a] = on;
    g_machine->set_breakpoint(address, on);
  }
}

EMSCRIPTEN_KEEPALIVE void z7_sim_reset() {
  g_run.reset();
  if (g_machine) g_machine->reset();
}

// One step; the Stop.
EMSCRIPTEN_KEEPALIVE int z7_sim_step() {
  if (!g_machine) return -1;
  finish_run();
  return stop_code(g_machine->step());
}

// The largest step limit of a run: 2^53 - 1, up to which a double (the page's numbers)
// holds every whole number exactly. The page states it when it refuses a limit.
constexpr double kMaxSteps = 9007199254740991.0;
EMSCRIPTEN_KEEPALIVE double z7_sim_max_steps() { return kMaxSteps; }

// A run of at most `max_steps` (a double: the page's numbers), done by z7_sim_run_slice;
// its last steps are kept for undo unless `keep_history` is 0 (what keeping them costs is
// measured against that). 0, -1 without a machine, or -2 (nothing runs) for a limit that is
// not a whole number from 1 to kMaxSteps.
EMSCRIPTEN_KEEPALIVE int z7_sim_run_start(double max_steps, int keep_history) {
  if (!g_machine) return -1;
  // In range before the conversion, which is undefined for a double past 2^64.
  if (!(max_steps >= 1 && max_steps <= kMaxSteps && max_steps == std::floor(max_steps))) return -2;
  finish_run();
  g_run_keeps = keep_history != 0;
  g_run = std::make_unique<z7::sim::SlicedRun>(*g_machine, step_count(max_steps), g_run_keeps ? kHistorySteps : 0);
  return 0;
}

// Up to `steps` more steps of the run: 0 (Stop::None) while it goes on, else its Stop, and
// the run is over (its last steps in the history).
EMSCRIPTEN_KEEPALIVE int z7_sim_run_slice(double steps) {
  if (!g_machine || !g_run) return -1;
  const z7::sim::Stop stop = g_run->slice(step_count(steps));
  if (stop != z7::sim::Stop::None) finish_run();
  return stop_code(stop);
}

// The steps done since the reset, for the progress of a run (a double: the page's numbers).
EMSCRIPTEN_KEEPALIVE double z7_sim_steps() { return g_machine ? static_cast<double>(g_machine->steps()) : 0; }

// Stops the run in progress where it stands (Parar).
EMSCRIPTEN_KEEPALIVE void z7_sim_run_stop() { finish_run(); }

EMSCRIPTEN_KEEPALIVE int z7_sim_undo() {
  if (!g_machine) return 0;
  finish_run();
  return g_machine->undo() ? 1 : 0;
}

// The state as one JSON object, as t7tool run --json writes it, with the page's members:
// the source line at PC, the stop's detail, the outputs from number `outputs_from` on (at
// most 1,000 of them, the last ones, and how many there are), at most `memory_count` of the
// changed words from number `memory_from` on (and how many there are) with their words as
// loaded, and what the last step changed (tool/machine_json.hpp).
EMSCRIPTEN_KEEPALIVE int z7_sim_state(int outputs_from, int memory_from, int memory_count) {
  g_sim_answer.clear();
  if (!g_machine) return 0;
  const z7::tool::MachineJsonOptions page = {
      .page = true,
      .outputs_from = outputs_from > 0 ? static_cast<std::size_t>(outputs_from) : 0,
      .memory_from = memory_from > 0 ? static_cast<std::size_t>(memory_from) : 0,
      .memory_count = memory_count > 0 ? static_cast<std::size_t>(memory_count) : 0,
  };
  g_sim_answer = "{" + z7::tool::machine_members(*g_machine, g_machine->stopped(), page) + "}";
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* z7_sim_answer_data() { return g_sim_answer.data(); }
EMSCRIPTEN_KEEPALIVE int z7_sim_answer_size() { return static_cast<int>(g_sim_answer.size()); }

}  // extern "C"
