// The simulator's API as the page drives it: loading an assembly or an image, reset,
// inputs, breakpoints, the bounded history and undo, the last step's report; and the fused
// steps against the effects' programs (over generated programs of the bundled set and of
// generated descriptions), and the run with history against the run without.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/numbers.hpp"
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

// What a step changes but memory and the outputs' words: cheap enough to compare after each.
std::tuple<std::array<std::uint16_t, 16>, std::uint16_t, std::uint16_t, std::string, std::size_t> registers_and_flags(
    const Machine& m) {
  const z7::sim::FlagValues f = m.flags();
  return {m.registers(),
          m.pc(),
          m.sp(),
          {f.z ? 'Z' : '-', f.n ? 'N' : '-', f.c ? 'C' : '-', f.v ? 'V' : '-'},
          m.outputs().size()};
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

// Undone, a store over code takes with it the step decoded from the word it wrote: run
// again with another input, the program takes the other path and runs the old word.
TEST(Machine, UndoForgetsTheStepDecodedFromAWordItWrote) {
  Machine m(t7test::bundled_isa());
  // With an input other than 0, ST writes ADDI R3, #1 over the NOP at SPOT.
  const std::string source =
      "        .CODE\n        IN   R5, #1\n        LDL  R1, #SPOT\n        LDH  R1, #SPOT\n        LDL  R2, #01H\n"
      "        LDH  R2, #43H\n        SUBI R5, #0\n        JZD  SPOT\n        ST   R2, R1\nSPOT:   NOP\n"
      "        HLT\n        .ENDCODE\n";
  ASSERT_EQ(m.load(assemble(m, source)), std::nullopt);
  m.set_input(1, {1});
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(m.reg(3), 1);
  while (m.undo()) {
  }
  EXPECT_EQ(m.steps(), 0u);
  m.set_input(1, {0});
  EXPECT_EQ(m.run(100), Stop::Halt);
  EXPECT_EQ(m.reg(3), 0);
  EXPECT_EQ(m.memory(0x0008), 0x0000);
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

// A random description: HLT (0FFF), a byte load at opcode 1 (R[A] = (R[A] << 8) | B:W),
// and fourteen instructions I2..IF (OP A B W, three register digits). I2 is the ALU shape
// `alu` (of 84: operation, register or constant, flags, stored or not), so that every one
// is met; the others draw their effects over the shapes the run fuses and shapes beside
// them, with constants of every size folded from expressions (-1, 65535 + 1, 7FFFH + 1,
// words with and without their sign...).
std::string random_description(std::mt19937& rng, int alu) {
  const auto pick = [&rng](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  // A compound value in parentheses, so that it is one operand wherever it stands.
  const auto value = [&pick](const std::vector<std::string>& from) {
    const std::string text = pick(from);
    return text.find(' ') == std::string::npos ? text : "(" + text + ")";
  };
  // clang-format off
  const std::vector<std::string> constants = {
      "W", "B:W", "A:B:W", "0", "1", "2", "15", "16", "7FFFH", "8000H", "0FFFFH", "-1", "-W", "-32768", "-(8000H)",
      "- -1", "65535 + 1", "7FFFH + 1", "8000H - 1", "0 - 1", "0 - 32768 - 32768", "0 - 0FFFFH", "W + 0FFF0H",
      "W - 8", "-(B:W)", "(W + 1) * 4097", "3 << 14", "PC", "PC + 1", "W << 12", "65535 + 65535", "-65535",
  };
  // clang-format on
  const std::vector<std::string> shifts = {"W", "0", "1", "15", "16", "W + 1", "-1", "65535 - 65534 + 0FFFFH + 1"};
  const std::vector<std::string> targets = {"PC + 1 + sext(W, 4)",   "PC - W",         "PC + W", "W",
                                            "PC + 1 + sext(B:W, 8)", "PC + 65535 + 2", "PC + -2"};
  const std::vector<std::string> flags = {"Z", "N", "C", "V"};
  const std::vector<std::string> ports = {"0", "1", "W", "17"};
  const std::vector<std::string> sum_flags = {
      "",           " flags Z N",  " flags Z N C V", " flags Z N C V", " flags ZNCV", " flags Z N C",
      " flags C V", " flags Z N V"};
  const std::vector<std::string> shift_flags = {"", " flags Z N", " flags Z N C", " flags C", " flags N C"};
  const std::vector<std::string> plain_flags = {"", " flags Z N", " flags Z"};

  // One effect: a shape and its holes filled.
  const auto effect = [&]() -> std::string {
    const std::string k = value(constants);
    const std::string k2 = value(constants);
    const std::string j = value(targets);
    const std::string f = pick(flags);
    const std::string p = pick(ports);
    const std::string op = pick({"+", "-", "&", "|", "^", "<<", ">>"});
    const bool sum = op == "+" || op == "-";
    const bool shift = op == "<<" || op == ">>";
    const std::string fl = pick(sum ? sum_flags : shift ? shift_flags : plain_flags);
    const std::string right = shift ? value(shifts) : k;
    switch (rng() % 44) {
      case 0:
      case 1: return "R[A] = R[B] " + op + " R[W]" + fl;
      case 2:
      case 3:
      case 4:
      case 36:
      case 37:
      case 38:
      case 39: return "R[A] = R[B] " + op + " " + right + fl;
      case 5:
      case 40:
      case 41: return "R[B] " + op + " " + right + (fl.empty() ? " flags Z N" : fl);
      case 6:
      case 42:
      case 43: return "R[B] " + op + " R[W]" + (fl.empty() ? " flags Z N" : fl);
      case 7: return "R[A] = asr(R[B], " + value(shifts) + ") flags Z N C";
      case 8: return "R[A] = R[B]";
      case 9: return "R[A] = " + k;
      case 10: return "R[A] = (R[B] & " + k + ") | " + k2;
      case 11: return "R[A] = " + k2 + " | (R[B] & " + k + ")";
      case 12: return "R[A] = (R[B] & " + k + ") ^ " + k2;
      case 13: return "R[A] = M[R[B]]";
      case 14: return "M[R[A]] = R[B]";
      case 15: return "PC = " + j;
      case 16: return "PC = R[A]";
      case 17: return "if (" + f + ") PC = " + j;
      case 18: return "if (!" + f + ") PC = " + j;
      case 19: return "if (" + f + " == " + pick({"0", "1", "2"}) + ") PC = " + j;
      case 20: return "if (" + f + " != " + value({"0", "1", "65535 + 2"}) + ") PC = " + j;
      case 21: return "if (" + f + ") PC = " + j + " else PC = PC + 2";
      case 22: return "SP = SP - 1; M[SP] = PC + 1; PC = " + j;
      case 23: return "SP = SP - 1; M[SP] = " + k + "; PC = " + j;
      case 24: return "PC = M[SP]; SP = SP + " + value({"1", "2", "65535 + 2"});
      case 25: return "SP = SP - " + pick({"1", "2"}) + "; M[SP] = R[A]";
      case 26: return "R[A] = M[SP]; SP = SP + " + value({"1", "2", "65535 + 2"});
      case 27: return "OUT[" + p + "] = R[A]";
      case 28: return "R[A] = IN[" + p + "]";
      case 29: return "";
      case 30: return "halt";
      case 31: return "t = R[A]; R[A] = R[B]; R[B] = t";
      case 32: return "R[A] = R[A] + R[B] + C flags Z N C V";
      case 33: return "R[A] = R[B] " + op + " " + right + fl + "; t = 0";
      case 34: return "R[A] = IN[0] + IN[1]";
      case 35: return "C = !C; R[A] = sext(B:W, 8) flags Z N";
      default: return "V = C; C = Z";
    }
  };
  const auto alu_shape = [&]() {
    const std::string op = std::vector<std::string>{"+", "-", "&", "|", "^", "<<", ">>"}[alu % 7];
    const bool shift = op == "<<" || op == ">>";
    const bool sum = op == "+" || op == "-";
    const std::string right = alu / 7 % 2 == 0 ? " R[W]" : shift ? " W" : " " + value(constants);
    const int flags = alu / 14 % 3;
    const bool stores = alu / 42 % 2 == 0;
    std::string fl = flags == 0 ? "" : flags == 1 ? " flags Z N" : sum ? " flags Z N C V" : " flags Z N C";
    if (!shift && !sum && flags == 2) fl = " flags Z N";
    if (!stores && fl.empty()) fl = " flags Z N";
    return (stores ? "R[A] = R[B] " : "R[B] ") + op + right + fl;
  };
  std::string text = "$INST\nHLT - 0 0 0 1 1  0 F F F  OP A B D  OP A B D\nefeito: halt\n$ENDFLAGS\n";
  text += "I1 - 1 1 0 1 1  1 -1 -8 0  OP A B W  OP A B W\nefeito: R[A] = (R[A] << 8) | B:W\n$ENDFLAGS\n";
  for (int op = 2; op < 16; ++op) {
    const std::string digit = z7::hex_text(static_cast<unsigned>(op), 1);
    text += "I";
    text += digit;
    text += " - 3 0 0 1 1  ";
    text += digit;
    text += " -1 -1 -1  OP A B W  OP A B W\nefeito: ";
    text += op == 2 ? alu_shape() : effect();
    text += "\n$ENDFLAGS\n";
  }
  return text + "$ENDINST\n";
}

// The fused steps against the effects' programs, on random descriptions: every shape the
// run fuses meets its program, beside the shapes that it must not fuse.
TEST(Machine, FusedStepsAgreeWithTheEffectsProgramsOfRandomDescriptions) {
  std::mt19937 rng(20250117);
  for (int description = 0; description < 120; ++description) {
    const std::string isa = random_description(rng, description);
    SCOPED_TRACE(isa);
    Machine fused(isa, true);
    Machine plain(isa, false);
    ASSERT_FALSE(fused.has_errors()) << fused.problems()[0].line << ": " << fused.problems()[0].text;
    fused.set_history(0);
    plain.set_history(0);
    for (int program = 0; program < 6; ++program) {
      // Two byte loads give each register a random word; then 96 random words, one in four
      // of them I2's, and a few HLT.
      std::vector<std::uint16_t> words;
      for (unsigned r = 0; r < 32; ++r) {
        words.push_back(static_cast<std::uint16_t>(0x1000 | (r % 16) << 8 | (rng() & 0xFF)));
      }
      for (int k = 0; k < 96; ++k) {
        const std::uint32_t op = rng() % 4 == 0 ? 2 : rng() % 40 == 0 ? 0 : rng() % 15 + 1;
        words.push_back(op == 0 ? 0x0FFF : static_cast<std::uint16_t>(op << 12 | (rng() & 0xFFF)));
      }
      std::vector<std::uint16_t> inputs(30);
      for (std::uint16_t& w : inputs) w = static_cast<std::uint16_t>(rng());
      for (Machine* m : {&fused, &plain}) {
        m->load_image(words);
        m->set_input(0, inputs);
        m->set_input(1, {0x7FFF, 0x8000, 0xFFFF});
      }
      // Step by step, so that a flag is compared before a later step sets it again.
      for (int step = 0; step < 600; ++step) {
        const Stop a = fused.run(1);
        const Stop b = plain.run(1);
        ASSERT_EQ(a, b) << "program " << program << ", step " << step;
        ASSERT_EQ(registers_and_flags(fused), registers_and_flags(plain)) << "program " << program << ", step " << step;
        if (a != Stop::StepLimit) break;
      }
      ASSERT_EQ(state_of(fused), state_of(plain)) << "program " << program;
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
