// The simulator's API as the page drives it: loading an assembly or an image, reset,
// inputs, breakpoints, the bounded history and undo, the last step's report; and the fused
// steps against the effects' programs, and the run with history against the run without,
// over generated programs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "passes/passes.hpp"
#include "sim/simulator.hpp"
#include "tool_test.hpp"

namespace {

using z7::sim::Machine;
using z7::sim::Stop;

std::string example(const std::string& name) {
  return z7test::read_bytes(t7test::project_file("examples/" + name)).value_or("");
}

// Assembles `source` with the machine's own instructions.
z7::Assembly assemble(const Machine& m, const std::string& source) {
  z7::Assembly a;
  z7::TextOut console;
  z7::Reporter rep(console);
  z7::run_passes(m.instructions(), z7::SourceInput::text(source), a, rep);
  EXPECT_FALSE(rep.failed());
  return a;
}

struct State {
  std::array<std::uint16_t, 16> regs;
  std::uint16_t pc;
  std::uint16_t sp;
  bool z, n, c, v;
  std::uint64_t steps;
  std::vector<std::tuple<std::uint64_t, int, std::uint16_t>> outputs;
  std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> memory;

  bool operator==(const State&) const = default;
};

State state_of(const Machine& m) {
  State s{m.registers(), m.pc(), m.sp(), m.flags().z, m.flags().n, m.flags().c, m.flags().v, m.steps(), {}, {}};
  for (const z7::sim::Output& o : m.outputs()) s.outputs.emplace_back(o.step, o.port, o.value);
  for (const z7::sim::MemoryChange& c : m.changed_memory()) s.memory.emplace_back(c.address, c.before, c.after);
  return s;
}

TEST(Machine, LoadsAnAssemblyAndRunsIt) {
  Machine m(t7test::bundled_isa());
  ASSERT_FALSE(m.has_errors());
  ASSERT_EQ(m.load(assemble(m, example("tabela.asm"))), std::nullopt);
  EXPECT_EQ(m.memory(0x000E), 0x0004);  // COUNT, a DB word
  EXPECT_EQ(m.memory(0x0012), 0xFFFE);  // the last word of TABLE
  EXPECT_EQ(m.source_line(0x0000), 3);
  EXPECT_EQ(m.source_line(0x000D), 16);
  EXPECT_EQ(m.source_line(0x000E), 0);
  EXPECT_EQ(m.run(1000), Stop::Halt);
  EXPECT_EQ(m.stopped(), Stop::Halt);
  EXPECT_EQ(m.stop_detail().address, 0x000D);
  EXPECT_EQ(m.reg(2), 0x0032);
  EXPECT_EQ(m.steps(), 31u);
  // Reset: the program as loaded, registers and counts back to 0.
  m.reset();
  EXPECT_EQ(m.steps(), 0u);
  EXPECT_EQ(m.reg(2), 0);
  EXPECT_TRUE(m.outputs().empty());
  EXPECT_EQ(m.run(1000), Stop::Halt);
  EXPECT_EQ(m.reg(2), 0x0032);
}

TEST(Machine, RefusesACodeWordThatIsNoWord) {
  // A template of two digits in a slot gives five-digit code texts; beyond the 128 words
  // of the image the assembler writes them to no file, but the machine cannot load them.
  const std::string isa =
      "$INST\nNOP - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C\nefeito:\n$ENDFLAGS\n"
      "BIG - 0 0 0 1 1 12 0 0 0 OP A B C OP A B C\nefeito:\n$ENDFLAGS\n$ENDINST\n";
  Machine m(isa);
  std::string source = "        .CODE\n";
  for (int i = 0; i < 128; ++i) source += "        NOP\n";
  source += "        BIG\n        .ENDCODE\n";
  const std::optional<std::string> problem = m.load(assemble(m, source));
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(*problem, "a linha 130 da o codigo \"12000\", que nao e uma palavra de quatro digitos hexadecimais");
}

TEST(Machine, InputsBreakpointsAndSteps) {
  Machine m(t7test::bundled_isa());
  const std::string source =
      "        .CODE\nLOOP:   IN   R1, #4\n        ADD  R2, R1\n        OUT  R2, #5\n        JMPD LOOP\n        "
      ".ENDCODE\n";
  ASSERT_EQ(m.load(assemble(m, source)), std::nullopt);
  m.set_input(4, {1, 2, 3});
  m.set_breakpoint(0x0002, true);
  EXPECT_EQ(m.run(100), Stop::Breakpoint);
  EXPECT_EQ(m.pc(), 0x0002);
  EXPECT_EQ(m.steps(), 2u);
  // A breakpoint at PC does not stop the run that starts there, nor a step.
  EXPECT_EQ(m.run(100), Stop::Breakpoint);
  EXPECT_EQ(m.pc(), 0x0002);
  EXPECT_EQ(m.steps(), 6u);
  EXPECT_EQ(m.step(), Stop::None);
  EXPECT_EQ(m.pc(), 0x0003);
  m.set_breakpoint(0x0002, false);
  EXPECT_EQ(m.run(100), Stop::Input);
  EXPECT_EQ(m.stop_detail().port, 4);
  EXPECT_EQ(m.pc(), 0x0000);
  ASSERT_EQ(m.outputs().size(), 3u);
  EXPECT_EQ(m.outputs()[2].value, 6);
  EXPECT_EQ(m.outputs()[2].step, 11u);
  // More input, and the run goes on from the IN that stopped it.
  m.set_input(4, {10});
  EXPECT_EQ(m.run(100), Stop::Input);
  EXPECT_EQ(m.reg(2), 16);
  // Reset takes every input from its first word again.
  m.reset();
  EXPECT_EQ(m.run(100), Stop::Input);
  EXPECT_EQ(m.reg(2), 10);
}

TEST(Machine, UndoTakesBackEachStep) {
  Machine m(t7test::bundled_isa());
  ASSERT_EQ(m.load(assemble(m, example("multiplica.asm"))), std::nullopt);
  std::vector<State> states{state_of(m)};
  while (m.step() == Stop::None) states.push_back(state_of(m));
  states.push_back(state_of(m));
  EXPECT_EQ(m.stopped(), Stop::Halt);
  EXPECT_EQ(m.steps(), 43u);
  ASSERT_EQ(states.size(), 44u);
  for (std::size_t k = states.size() - 1; k > 0; --k) {
    EXPECT_EQ(state_of(m), states[k]) << "after step " << k;
    ASSERT_TRUE(m.undo());
  }
  EXPECT_EQ(state_of(m), states[0]);
  EXPECT_FALSE(m.undo());
  // The same steps again give the same states: undo left no stale decoded step behind.
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(state_of(m), states.back());
}

TEST(Machine, UndoPutsBackInputsOutputsAndWrittenCode) {
  Machine m(t7test::bundled_isa());
  // ST writes ADDI R3, #2 over the ADDI R3, #1 that runs after it.
  const std::string source =
      "        .CODE\n        LDL R1, #SPOT\n        LDH R1, #SPOT\n        LDL R2, #02H\n        LDH R2, #43H\n"
      "        IN  R5, #1\n        OUT R5, #2\n        ST  R2, R1\nSPOT:   ADDI R3, #1\n        HLT\n        "
      ".ENDCODE\n";
  ASSERT_EQ(m.load(assemble(m, source)), std::nullopt);
  m.set_input(1, {77});
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(m.reg(3), 2);
  const std::optional<z7::sim::StepReport> last = m.last_step();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->step, 9u);
  EXPECT_EQ(last->address, 0x0008);
  EXPECT_EQ(last->word, 0x0FFF);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(m.undo());  // HLT, ADDI, ST
  EXPECT_EQ(m.memory(0x0007), 0x4301);
  EXPECT_EQ(m.reg(3), 0);
  const std::optional<z7::sim::StepReport> out = m.last_step();
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(out->outputs.size(), 1u);
  EXPECT_EQ(out->outputs[0].value, 77);
  ASSERT_TRUE(m.undo());  // OUT
  EXPECT_TRUE(m.outputs().empty());
  const std::optional<z7::sim::StepReport> in = m.last_step();
  ASSERT_TRUE(in.has_value());
  ASSERT_EQ(in->inputs.size(), 1u);
  EXPECT_EQ(in->inputs[0], (std::pair<int, std::uint16_t>{1, 77}));
  ASSERT_TRUE(m.undo());  // IN
  EXPECT_EQ(m.reg(5), 0);
  // The input is there to take again, and the old word runs again.
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(m.reg(5), 77);
  EXPECT_EQ(m.reg(3), 2);
  ASSERT_EQ(m.outputs().size(), 1u);
}

TEST(Machine, TheHistoryHoldsTheLastTenThousandSteps) {
  Machine m(t7test::bundled_isa());
  const std::string source =
      "        .CODE\n        LDH  R2, #1\nLOOP:   ADDI R1, #1\n        ADDI R2, #1\n        ST   R1, R2\n"
      "        PUSH R1\n        JMPD LOOP\n        .ENDCODE\n";
  ASSERT_EQ(m.load(assemble(m, source)), std::nullopt);
  EXPECT_EQ(m.run(2000), Stop::StepLimit);
  const State at_2000 = state_of(m);
  EXPECT_EQ(m.run(10000), Stop::StepLimit);
  int undone = 0;
  while (m.undo()) ++undone;
  EXPECT_EQ(undone, 10000);
  EXPECT_EQ(state_of(m), at_2000);
  // Without history, run() keeps none.
  m.set_history(0);
  EXPECT_EQ(m.run(10), Stop::StepLimit);
  EXPECT_FALSE(m.undo());
  EXPECT_FALSE(m.last_step().has_value());
}

TEST(Machine, ImageWordsAtTheirPositions) {
  Machine m(t7test::bundled_isa());
  // LDL R1, #5; OUT R1, #1; HLT
  m.load_image({0x2105, 0xF101, 0x0FFF}, {7, 8, 9});
  EXPECT_EQ(m.source_line(1), 8);
  EXPECT_EQ(m.run(10), Stop::Halt);
  ASSERT_EQ(m.outputs().size(), 1u);
  EXPECT_EQ(m.outputs()[0].value, 5);
  EXPECT_EQ(m.pc(), 2);
}

// A random program of the bundled set's words: mostly words of its instructions, some of
// any value (WORD's, which stop the run).
std::vector<std::uint16_t> random_program(std::mt19937& rng) {
  static const std::vector<std::uint16_t> kPatterns = {
      0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x2000, 0x3000, 0x4000, 0x4010, 0x4020, 0x4030, 0x5000,
      0x5001, 0x6000, 0x7000, 0x8000, 0x9000, 0xA000, 0xB000, 0xC000, 0xC001, 0xE000, 0xE001, 0xF000, 0xF010,
  };
  // The digits of each pattern that an operand fills.
  static const std::vector<std::uint16_t> kFree = {
      0x0FF0, 0x0FF0, 0x0FF0, 0x0FF0, 0x0FF0, 0x0FF0, 0x0FF0, 0x0FFF, 0x0FFF, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F, 0x0FF0,
      0x0FF0, 0x0FFF, 0x0FFF, 0x0FFF, 0x0FFF, 0x0FFF, 0x0FFF, 0x0000, 0x0F00, 0x0F00, 0x0F00, 0x0F0F, 0x0F00,
  };
  std::vector<std::uint16_t> words(static_cast<std::size_t>(rng() % 120 + 8));
  for (std::uint16_t& w : words) {
    const std::uint32_t r = rng();
    if (r % 50 == 0) {
      w = static_cast<std::uint16_t>(rng());
      continue;
    }
    const std::size_t k = r % kPatterns.size();
    w = static_cast<std::uint16_t>(kPatterns[k] | (rng() & kFree[k]));
    // Jumps mostly short.
    if (w >= 0x6000 && w < 0xC000 && (rng() % 2) == 0)
      w = static_cast<std::uint16_t>((w & 0xF000) | (rng() % 8) | ((rng() % 2) ? 0xFF8 : 0));
  }
  words.push_back(0x0FFF);
  return words;
}

TEST(Machine, FusedStepsAgreeWithTheEffectsPrograms) {
  const std::string isa = t7test::bundled_isa();
  Machine fused(isa, true);
  Machine plain(isa, false);
  fused.set_history(0);
  plain.set_history(0);
  std::mt19937 rng(20240601);
  for (int program = 0; program < 150; ++program) {
    SCOPED_TRACE(program);
    const std::vector<std::uint16_t> words = random_program(rng);
    std::vector<std::uint16_t> inputs(40);
    for (std::uint16_t& w : inputs) w = static_cast<std::uint16_t>(rng());
    for (Machine* m : {&fused, &plain}) {
      m->load_image(words);
      m->set_input(0, inputs);
    }
    // In slices, so that a stop inside is compared too.
    for (int slice = 0; slice < 20; ++slice) {
      const Stop a = fused.run(250);
      const Stop b = plain.run(250);
      ASSERT_EQ(a, b);
      ASSERT_EQ(state_of(fused), state_of(plain));
      if (a != Stop::StepLimit) break;
    }
  }
}

TEST(Machine, TheRunWithHistoryAgreesWithTheRunWithout) {
  const std::string isa = t7test::bundled_isa();
  Machine fast(isa);
  Machine recorded(isa);
  fast.set_history(0);
  std::mt19937 rng(7);
  for (int program = 0; program < 100; ++program) {
    SCOPED_TRACE(program);
    const std::vector<std::uint16_t> words = random_program(rng);
    for (Machine* m : {&fast, &recorded}) {
      m->load_image(words);
      m->set_input(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    }
    const Stop a = fast.run(3000);
    const Stop b = recorded.run(3000);
    ASSERT_EQ(a, b);
    ASSERT_EQ(state_of(fast), state_of(recorded));
    // Undone to the start, the recorded run is the reset machine again.
    while (recorded.undo()) {
    }
    Machine fresh(isa);
    fresh.load_image(words);
    fresh.set_input(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_EQ(recorded.steps(), 0u);
    EXPECT_EQ(state_of(recorded), state_of(fresh));
  }
}

}  // namespace
