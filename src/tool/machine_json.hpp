// The simulator's machine as JSON, written once for t7tool run --json and for the page's
// simulator: the state (stop, steps, PC, registers, flags, SP, outputs, changed memory),
// and on request the members only the page reads; a step as the trace gives it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sim/simulator.hpp"

namespace z7::tool {

// What machine_members writes beside the state.
struct MachineJsonOptions {
  // "motivo": why the run stopped, in a sentence; left out when empty.
  std::string_view reason = {};
  // The page's members: "linha" (the source line at PC), "detalhe" (the stop's detail),
  // "saidas_total" and "saidas_de" (the outputs are then a window: from number
  // `outputs_from` on, at most kOutputWindow of them, the last ones), "memoria_antes" (the
  // changed words as loaded) and "ultimo_passo" (the last step as step_json gives it, or
  // null when the history holds none).
  bool page = false;
  std::size_t outputs_from = 0;
  // The page's changed words are a window too: at most `memory_count` of them from number
  // `memory_from` on, in address order, with "memoria_total", how many there are.
  std::size_t memory_from = 0;
  std::size_t memory_count = static_cast<std::size_t>(-1);
};

inline constexpr std::size_t kOutputWindow = 1000;

// The members of the machine's JSON object, without its braces, so that a caller can add
// its own after them: "parou", ["motivo",] "passos", "pc", "registradores", "flags",
// "sp", "saidas", "memoria", then the page's. Words are four hexadecimal digits.
std::string machine_members(const sim::Machine& m, sim::Stop stop, const MachineJsonOptions& options = {});

// The same members in parts, for a writer that puts the outputs in as they come: "parou"
// to "sp"; one output as an element of "saidas"; and the object of "memoria" (the words of
// `changes`, after the change or before it).
std::string machine_state_members(const sim::Machine& m, sim::Stop stop, std::string_view reason = {});
std::string output_json(const sim::Output& output);
std::string memory_json(const std::vector<sim::MemoryChange>& changes, bool after = true);

// A step done as one JSON object: its number, address, word, source line and the PC after
// it, and what it changed (registers, flags, SP, memory, the words IN took, the outputs).
// `m` is the machine right after the step.
std::string step_json(const sim::Machine& m, const sim::StepReport& s);

}  // namespace z7::tool
