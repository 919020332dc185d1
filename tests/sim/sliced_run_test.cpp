// A run in slices, as the page runs it: it stops where one run() stops (at HLT, at an IN
// without input, at a breakpoint met at a slice's edge, at its step limit), and its last
// ten thousand steps can be taken back as after a run with history, however long it was;
// the checkpoints it is built on, and the inputs the page edits while a program runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "passes/passes.hpp"
#include "sim/simulator.hpp"
#include "sim/sliced_run.hpp"
#include "tool_test.hpp"

namespace {

using z7::sim::Machine;
using z7::sim::SlicedRun;
using z7::sim::Stop;

// Counts in R1, writes R1 at R2 (which moves) and pushes it: every step changes memory.
const char* const kLoop =
    "        .CODE\n        LDH  R2, #1\nLOOP:   ADDI R1, #1\n        ADDI R2, #1\n        ST   R1, R2\n"
    "        PUSH R1\n        JMPD LOOP\n        .ENDCODE\n";
// Counts R1 down from 0C35H (3125) in five steps a turn, then HLT: 15,628 steps.
const char* const kCountdown =
    "        .CODE\n        LDL  R1, #35H\n        LDH  R1, #0CH\nLOOP:   SUBI R1, #1\n        OUT  R1, #1\n"
    "        ADDI R3, #2\n        JZD  FIM\n        JMPD LOOP\nFIM:    HLT\n        .ENDCODE\n";

void load(Machine& m, const std::string& source) {
  z7::Assembly a;
  z7::TextOut console;
  z7::Reporter rep(console);
  z7::run_passes(m.instructions(), z7::SourceInput::text(source), a, rep);
  ASSERT_FALSE(rep.failed());
  ASSERT_EQ(m.load(a), std::nullopt);
}

using State = std::tuple<std::array<std::uint16_t, 16>, std::uint16_t, std::uint16_t, std::uint64_t, std::size_t,
                         std::vector<std::uint16_t>>;

State state_of(const Machine& m) {
  std::vector<std::uint16_t> written;
  for (const z7::sim::MemoryChange& c : m.changed_memory()) {
    written.push_back(c.address);
    written.push_back(c.after);
  }
  return {m.registers(), m.pc(), m.sp(), m.steps(), m.outputs().size(), written};
}

// Runs `m` in slices of `slice` steps to the end of a run of `limit`.
Stop sliced(Machine& m, std::uint64_t limit, std::uint64_t slice) {
  SlicedRun run(m, limit, 10000);
  Stop s = Stop::None;
  while ((s = run.slice(slice)) == Stop::None) {
  }
  run.finish();
  return s;
}

TEST(SlicedRun, StopsWhereOneRunStopsAndKeepsItsLastTenThousandStepsForUndo) {
  struct Case {
    const char* name;
    const char* source;
    std::uint64_t limit;
    std::uint64_t slice;
    Stop stop;
  };
  const std::vector<Case> cases = {
      {"limit past the kept steps", kLoop, 37'777, 1000, Stop::StepLimit},
      {"limit in a slice of its own", kLoop, 12'345, 20000, Stop::StepLimit},
      {"odd slices", kLoop, 31'001, 997, Stop::StepLimit},
      {"HLT after the kept steps", kCountdown, 1'000'000, 4096, Stop::Halt},
      {"HLT within the kept steps", kCountdown, 1'000'000, 20000, Stop::Halt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m(t7test::bundled_isa());
    load(m, c.source);
    EXPECT_EQ(sliced(m, c.limit, c.slice), c.stop);
    EXPECT_EQ(m.stopped(), c.stop);
    const State end = state_of(m);
    // The same program run at once with its history: the last steps are the same.
    Machine ref(t7test::bundled_isa());
    load(ref, c.source);
    ref.set_history(0);
    ref.run(m.steps() - 10000);
    ref.set_history(10000);
    ref.run(c.limit - ref.steps());
    ASSERT_EQ(state_of(ref), end);
    for (int k = 1; k <= 10000; ++k) {
      ASSERT_TRUE(m.undo()) << k;
      ASSERT_TRUE(ref.undo()) << k;
      if (k % 2500 == 1 || k == 10000) {
        ASSERT_EQ(state_of(m), state_of(ref)) << k;
      }
    }
    EXPECT_FALSE(m.undo());
  }
}

TEST(SlicedRun, ABreakpointMetAtTheEdgeOfASliceStopsTheRun) {
  Machine m(t7test::bundled_isa());
  load(m, kLoop);
  m.set_breakpoint(0x0004, true);  // PUSH R1, the fourth step of each turn after the first
  // The first turn reaches PUSH after 4 steps: a slice of 4 ends there, the next one stops.
  SlicedRun run(m, 100, 10000);
  EXPECT_EQ(run.slice(4), Stop::None);
  EXPECT_EQ(m.pc(), 0x0004);
  EXPECT_EQ(run.slice(10), Stop::Breakpoint);
  run.finish();
  EXPECT_EQ(m.steps(), 4u);
  // A new run that starts on the breakpoint goes past it.
  SlicedRun again(m, 100, 10000);
  EXPECT_EQ(again.slice(100), Stop::Breakpoint);
  again.finish();
  EXPECT_EQ(m.steps(), 9u);
}

TEST(SlicedRun, AShortRunKeepsTheStepsBeforeIt) {
  Machine m(t7test::bundled_isa());
  load(m, kLoop);
  EXPECT_EQ(m.step(), Stop::None);
  EXPECT_EQ(m.step(), Stop::None);
  EXPECT_EQ(sliced(m, 30, 7), Stop::StepLimit);
  int undone = 0;
  while (m.undo()) ++undone;
  EXPECT_EQ(undone, 32);
  // Stopped by its caller in the middle (Parar): its last steps are kept all the same.
  SlicedRun run(m, 1'000'000, 10000);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run.slice(3001), Stop::None);
  run.finish();
  EXPECT_EQ(m.steps(), run.done());
  EXPECT_GT(m.steps(), 10000u);
  EXPECT_EQ(m.stopped(), Stop::StepLimit);
  undone = 0;
  while (m.undo()) ++undone;
  EXPECT_EQ(undone, 10000);
  EXPECT_EQ(m.steps(), run.done() - 10000);
}

TEST(Machine, ACheckpointPutsBackTheRunAndForgetsTheStepsDecodedSince) {
  Machine m(t7test::bundled_isa());
  // ST writes ADDI R3, #1 (4301H) over the NOP at SPOT on the first turn only.
  load(m,
       "        .CODE\n        LDL  R1, #SPOT\n        LDH  R1, #SPOT\n        LDL  R2, #01H\n        LDH  R2, #43H\n"
       "        ST   R2, R1\nSPOT:   NOP\n        OUT  R3, #1\n        HLT\n        .ENDCODE\n");
  m.set_history(0);
  const z7::sim::Checkpoint start = m.checkpoint();
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(m.reg(3), 1);
  m.restore(start);
  EXPECT_EQ(m.steps(), 0u);
  EXPECT_TRUE(m.outputs().empty());
  EXPECT_EQ(m.memory(0x0005), 0x0000);
  EXPECT_EQ(m.stopped(), Stop::None);
  // The word put back runs as itself, not as the step decoded from the word ST wrote: from
  // SPOT on, the NOP leaves R3 0.
  z7::sim::Checkpoint after_st = start;
  after_st.pc = 0x0005;
  m.restore(after_st);
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(m.reg(3), 0);
}

TEST(Machine, InputsEditedWhileTheProgramRunsKeepTheWordsAlreadyTaken) {
  Machine m(t7test::bundled_isa());
  load(m, "        .CODE\nLOOP:   IN   R1, #3\n        OUT  R1, #1\n        JMPD LOOP\n        .ENDCODE\n");
  m.set_input(3, {1, 2});
  EXPECT_EQ(m.run(100), Stop::Input);
  ASSERT_EQ(m.outputs().size(), 2u);
  // The field now says 1, 2, 3: the port goes on with 3.
  m.replace_input(3, {1, 2, 3});
  EXPECT_EQ(m.run(100), Stop::Input);
  ASSERT_EQ(m.outputs().size(), 3u);
  EXPECT_EQ(m.outputs()[2].value, 3);
  // Undo goes back over the words taken, in the list as it is now.
  EXPECT_TRUE(m.undo());
  EXPECT_TRUE(m.undo());
  EXPECT_TRUE(m.undo());
  m.replace_input(3, {1, 2, 7});
  EXPECT_EQ(m.run(100), Stop::Input);
  EXPECT_EQ(m.outputs()[2].value, 7);
}

}  // namespace
