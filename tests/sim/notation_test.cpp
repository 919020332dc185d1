// The effect notation: what expressions and statements do (each case run on a machine with
// its fused steps and on one without, which must agree), and what t7tool check reports for
// broken effect lines, at their lines.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/numbers.hpp"
#include "sim/simulator.hpp"
#include "tool/check.hpp"
#include "tool_test.hpp"

namespace {

using z7::sim::Machine;
using z7::sim::Stop;

// An instruction T whose slots X, Y and W are the last three digits of its word (1XYW),
// with the effect lines given, L (2XKK), which shifts the byte KK into R[X] from below,
// and HLT (0FFF).
std::string set_with(const std::string& effect, const std::string& preamble = "") {
  // `effect` must end in a newline, since $ENDFLAGS follows it directly; `preamble` lands before
  // $INST, where definitions are read. L exists so that a test can build a full word in a register
  // with two steps: 2112 and then 2134 leave 1234H in R[1]. It has no flags clause, so it leaves
  // Z, N, C and V for T alone to set.
  return preamble + "$INST\nT - 3 0 0 1 1  1 -1 -1 -1  OP X Y W  OP X Y W\n" + effect +
         "$ENDFLAGS\nL - 1 1 0 1 1  2 -1 -8 0  OP X KH KL  OP X KH KL\nefeito: R[X] = (R[X] << 8) | KH:KL\n"
         "$ENDFLAGS\nHLT - 0 0 0 1 1  0 F F F  OP A B D  OP A B D\nefeito: halt\n$ENDFLAGS\n$ENDINST\n";
}

// Turns each line of `statements` into an effect line of its own, newline included, as set_with
// needs. A block written over several lines thus becomes several effect lines of the same
// instruction.
std::string lines_of(const std::string& statements) {
  std::string out;
  std::size_t start = 0;
  // With <= and not <, an empty text still gives one line, a bare "efeito: ". The "nothing" case
  // relies on this: T then has an effect that does nothing, which is not the same as having no
  // effect line.
  while (start <= statements.size()) {
    std::size_t end = statements.find('\n', start);
    // On the last line `end` becomes the size, so `start` ends up one past it and the loop stops.
    if (end == std::string::npos) end = statements.size();
    out += "efeito: " + statements.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

// What is left of a run, copied out because the machine is local to run_word and gone when it
// returns.
struct Outcome {
  std::array<std::uint16_t, 16> regs;
  z7::sim::FlagValues flags;
  Stop stop;
  std::uint16_t pc;
};

// Runs the word 1XYW, then HLT, on a machine whose T does `statements`.
Outcome run_word(const std::string& statements, std::uint16_t word, bool fused, const std::string& preamble = "") {
  // The preamble goes in unchanged, so its definition lines must carry their own "efeito:"; only
  // the statements get it here.
  Machine m(set_with(lines_of(statements), preamble), fused);
  // An EXPECT and not an ASSERT: the function returns a value, and a fatal assertion can only
  // return void. After a failure here the run still goes on, and the caller's checks may fail as
  // well.
  EXPECT_FALSE(m.has_errors()) << statements << ": " << (m.problems().empty() ? "" : m.problems()[0].text);
  // The word sits at address 0 and HLT at 1. A T that does not set PC therefore ends with PC at 1,
  // on the HLT, and one that reads PC sees 0.
  m.load_image({word, 0x0FFF});
  // Two steps are enough for T and HLT; the limit of 10 ends the run even if an effect jumps back
  // to itself.
  const Stop s = m.run(10);
  return Outcome{m.registers(), m.flags(), s, m.pc()};
}

// Each expression is stored in R[0] and read back as a 16-bit word. The title's "as C" holds for
// precedence and unsigned comparison; where C leaves the result undefined the table fixes one, as
// in 5 / 0 giving FFFFH and 5 % 0 giving 5.
TEST(Notation, ExpressionsGiveWordsAsCDoes) {
  struct Case {
    const char* expression;
    std::uint16_t value;
  };
  // carry, borrow and overflow judge the exact result, before it is cut to a word. carry asks
  // whether it passes 65535, borrow whether it falls below 0, both with words unsigned: 0 - 1 has
  // a borrow and no carry. overflow takes words with sign and asks whether the result leaves
  // -32768..32767: 0FFFFH + 1 is -1 + 1 = 0, so none, while 7FFFH + 1 is 32768, so 1.
  const std::vector<Case> cases = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"1 << 4 | 1", 0x11},
      {"6 & 3 == 3", 0},  // == binds tighter than &, as in C
      {"0FFFFH + 1", 0},
      {"0 - 1", 0xFFFF},
      {"-1", 0xFFFF},
      {"- -1", 1},
      {"~0", 0xFFFF},
      {"!5", 0},
      {"!0", 1},
      {"10 / 3", 3},
      {"10 % 3", 1},
      {"5 / 0", 0xFFFF},
      {"5 % 0", 5},
      {"300 * 300", static_cast<std::uint16_t>(90000 & 0xFFFF)},
      {"1 << 16", 0},
      {"1 << 15", 0x8000},
      {"8000H >> 15", 1},
      {"8000H >> 16", 0},
      {"asr(8000H, 15)", 0xFFFF},
      {"asr(8000H, 1)", 0xC000},
      {"asr(4000H, 1)", 0x2000},
      {"asr(8000H, 20)", 0xFFFF},
      {"sext(0FFFH, 12)", 0xFFFF},
      {"sext(07FFH, 12)", 0x07FF},
      {"sext(0FH, 4)", 0xFFFF},
      {"sext(1234H, 16)", 0x1234},
      {"sext(1234H, 0)", 0},
      {"bit(8000H, 15)", 1},
      {"bit(8000H, 14)", 0},
      {"bit(1, 16)", 0},
      {"carry(0FFFFH + 1)", 1},
      {"carry(0FFFFH + 0)", 0},
      {"carry(7FFFH + 1)", 0},
      {"carry(0FFFFH + 0FFFFH + 1)", 1},
      {"carry(0 - 1)", 0},
      {"borrow(0 - 1)", 1},
      {"borrow(1 - 1)", 0},
      {"borrow(5 - (2 + 4))", 1},
      {"borrow(8000H - 1)", 0},  // unsigned: 32768 - 1
      {"overflow(7FFFH + 1)", 1},
      {"overflow(8000H - 1)", 1},
      {"overflow(0FFFFH + 1)", 0},
      {"overflow(-(8000H))", 1},  // the word 8000H is -32768 with sign, and its negation 32768
      {"overflow(-8000H)", 0},    // the number -32768
      {"overflow(0 + -32768)", 0},
      {"overflow(0 - -32768)", 1},
      {"carry(5 + -1)", 0},
      {"borrow(5 + -6)", 1},
      {"-32768", 0x8000},
      {"-0", 0},
      {"3 < 5", 1},
      {"0FFFFH > 1", 1},  // words compare as unsigned
      {"2 <= 2", 1},
      {"3 >= 4", 0},
      {"1 != 2", 1},
      {"1 && 2", 1},
      {"0 || 0", 0},
      {"2 ^ 3", 1},
      {"10B", 2},
      {"0x1F", 0x1F},
      {"1FH", 0x1F},
      {"65535", 0xFFFF},
      {"PC", 0},
      {"PC + 1", 1},
      {"X:Y:W", 0xABC},
      {"X:Y", 0xAB},
      {"-X:Y", static_cast<std::uint16_t>(-0xAB)},  // ':' binds tightest
      {"W", 0xC},
      {"SP", 0},
      {"Z + N + C + V", 0},
  };
  // Both machines are held to the same literal value, so their agreement follows without comparing
  // one with the other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    for (bool fused : {true, false}) {
      // 1ABC gives the slots distinct digits, X = A, Y = B and W = C, so a join in the wrong order
      // shows: X:Y:W must be ABCH. The registers, SP and flags are still 0 when T runs, which is
      // what the SP and Z + N + C + V cases read.
      const Outcome o = run_word(std::string("R[0] = ") + c.expression, 0x1ABC, fused);
      EXPECT_EQ(o.regs[0], c.value) << (fused ? "fused" : "program");
      // Halt shows that T completed and the run reached the HLT after it; a right value in R[0]
      // alone would not.
      EXPECT_EQ(o.stop, Stop::Halt);
    }
  }
}

// Statements of one effect see what the earlier ones stored, in registers, locals, flags and PC
// alike. The cases cover that order, the pairing of if and else, and the flags clause.
TEST(Notation, StatementsRunInOrder) {
  struct Case {
    const char* name;
    const char* statements;
    std::uint16_t word;
    // Only the registers listed are compared; a change to any other goes unnoticed by the case.
    std::vector<std::pair<int, std::uint16_t>> regs;
    std::string flags;  // Z N C V, "" unchecked
    Stop stop = Stop::Halt;
    // The default is the address of HLT, where a T that does not jump ends. Cases that jump or
    // halt inside T give their own.
    std::uint16_t pc = 1;
  };
  // Some results to know before changing a case. An else belongs to the nearest if: with X = 1 and
  // Y = 0, "dangling else" gives 2. halt drops the statements after it and leaves PC on its own
  // instruction, hence PC 0. A jump to 5 meets a word 0, which is no instruction of this set,
  // hence Invalid. And C000H + C000H is 18000H: C is set, but with signs it is exactly -32768,
  // which fits, so V stays 0.
  const std::vector<Case> cases = {
      {"if taken", "if (X == 1) R[0] = 5 else R[0] = 6", 0x1100, {{0, 5}}, ""},
      {"if not taken", "if (X == 1) R[0] = 5 else R[0] = 6", 0x1200, {{0, 6}}, ""},
      {"if without else", "R[0] = 3; if X R[0] = 4", 0x1000, {{0, 3}}, ""},
      {"blocks over lines",
       "if X {\n  R[0] = 1\n  if Y { R[1] = 2 } else { R[1] = 3 }\n} else R[0] = 9",
       0x1110,
       {{0, 1}, {1, 2}},
       ""},
      {"inner else",
       "if X {\n  R[0] = 1\n  if Y { R[1] = 2 } else { R[1] = 3 }\n} else R[0] = 9",
       0x1100,
       {{0, 1}, {1, 3}},
       ""},
      {"outer else",
       "if X {\n  R[0] = 1\n  if Y { R[1] = 2 } else { R[1] = 3 }\n} else R[0] = 9",
       0x1010,
       {{0, 9}, {1, 0}},
       ""},
      {"else on the next line", "if X R[0] = 1\nelse R[0] = 2", 0x1000, {{0, 2}}, ""},
      {"dangling else", "if X if Y R[0] = 1 else R[0] = 2", 0x1100, {{0, 2}}, ""},
      {"empty if body", "if X ; R[0] = 7", 0x1100, {{0, 7}}, ""},
      {"locals swap", "R[1] = 1; R[2] = 2; t = R[1]; R[1] = R[2]; R[2] = t", 0x1000, {{1, 2}, {2, 1}}, ""},
      {"registers by slot", "R[X] = 5; R[Y] = R[X] + 1", 0x1340, {{3, 5}, {4, 6}}, ""},
      {"register index modulo 16", "R[17] = 5", 0x1000, {{1, 5}}, ""},
      {"halt in the middle", "R[0] = 1; halt; R[0] = 2", 0x1000, {{0, 1}}, "", Stop::Halt, 0},
      {"PC read after its store", "PC = 1; R[0] = PC", 0x1000, {{0, 1}}, ""},
      {"PC set past HLT", "PC = 5", 0x1000, {}, "", Stop::Invalid, 5},
      {"flags of a sum", "R[0] = 0FFFFH + 1 flags Z N C V", 0x1000, {{0, 0}}, "1010"},
      {"flags of a difference", "R[0] = 0 - 1 flags Z N C V", 0x1000, {{0, 0xFFFF}}, "0110"},
      {"flags alone", "R[1] = 7FFFH; R[1] + 1 flags Z N C V", 0x1000, {{1, 0x7FFF}}, "0101"},
      {"some flags", "R[0] = 0 flags Z", 0x1000, {}, "1000"},
      {"explicit flags", "C = 1; V = 7; Z = R[0] == 0; N = 0", 0x1000, {}, "1011"},
      {"shift flags", "R[0] = 8001H << 1 flags Z N C", 0x1000, {{0, 2}}, "0010"},
      {"shift out by 16", "R[0] = 8000H >> 16 flags Z N C", 0x1000, {{0, 0}}, "1010"},  // C: the last bit out
      {"shift by 0 keeps C", "C = 1; R[0] = 1 << 0 flags Z N C", 0x1000, {{0, 1}}, "0010"},
      {"asr flags", "R[0] = asr(8001H, 1) flags Z N C", 0x1000, {{0, 0xC000}}, "0110"},
      {"carry in a chain", "C = 1; R[0] = 0FFFFH + 0 + C flags Z N C V", 0x1000, {{0, 0}}, "1010"},
      {"a sum of exactly -32768",
       "R[1] = 0C000H; R[2] = 0C000H; R[0] = R[1] + R[2] + C flags Z N C V",
       0x1000,
       {{0, 0x8000}},
       "0110"},
      {"jump unless N", "if (!N) PC = W", 0x1005, {}, "", Stop::Invalid, 5},
      {"no jump unless N", "N = 1; if (!N) PC = W", 0x1005, {}, "0100"},
      {"stack", "SP = SP - 1; M[SP] = 0ABCDH; R[0] = M[0FFFFH]", 0x1000, {{0, 0xABCD}}, ""},
      {"nothing", "", 0x1000, {}, "0000"},
      {"comment only", "// nada", 0x1000, {}, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool fused : {true, false}) {
      const Outcome o = run_word(c.statements, c.word, fused);
      for (const auto& [r, w] : c.regs) EXPECT_EQ(o.regs[static_cast<std::size_t>(r)], w) << "R" << r;
      if (!c.flags.empty()) {
        // The leading std::string makes each + join text; two bare literals cannot be added. The
        // order Z N C V must match that of Case::flags.
        const std::string f = std::string(o.flags.z ? "1" : "0") + (o.flags.n ? "1" : "0") + (o.flags.c ? "1" : "0") +
                              (o.flags.v ? "1" : "0");
        EXPECT_EQ(f, c.flags);
      }
      EXPECT_EQ(o.stop, c.stop);
      EXPECT_EQ(o.pc, c.pc);
    }
  }
}

// A sum of R[1] and a constant that is folded before the run: its C and V are those of the
// exact result, as the effect's program gives them, whether the step is fused or not.
TEST(Notation, ASumWithAFoldedConstantTakesCAndVFromTheExactResult) {
  // The register is loaded by L during the run, so only the constant side of the sum can be folded
  // beforehand.
  struct Case {
    std::uint16_t r1;
    const char* statement;  // over R[X], X being 1
    std::uint16_t value;
    const char* flags;  // Z N C V
  };
  // The exact result is taken twice, with words unsigned for C and with sign for V, and a folded
  // constant must keep both readings. 65535 + 1 is 65536 unsigned but -1 + 1 = 0 with sign, so 5
  // plus it sets C and not V. 7FFFH + 1 is 32768 in both: added to 8000H it gives 65536 unsigned,
  // so C, and -32768 + 32768 = 0 with sign, so no V. Cut to the word 8000H, the constant would
  // read as -32768 and wrongly set V.
  const std::vector<Case> cases = {
      {5, "R[X] = R[X] + -1", 4, "0000"},
      {5, "R[X] = R[X] + (65535 + 1)", 5, "0010"},
      {5, "R[X] = R[X] - -1", 6, "0000"},
      {5, "R[X] = R[X] + (0 - 32768 - 32768)", 5, "0011"},
      {0, "R[X] = R[X] + -32768", 0x8000, "0110"},
      {0, "R[X] = R[X] - -32768", 0x8000, "0101"},
      {0, "R[X] = R[X] - (0 - 1)", 1, "0000"},
      {0x8000, "R[X] = R[X] + (7FFFH + 1)", 0, "1010"},  // 7FFFH + 1 is 32768, not the word 8000H (-32768)
      {0xFFFF, "R[X] = R[X] + (0 - 0FFFFH)", 0, "1000"},
      {1, "R[X] = R[X] + 0FFFFH", 0, "1010"},  // a word: -1 with sign
      {0x7FFF, "R[X] = R[X] + 1", 0x8000, "0101"},
      {0x8000, "R[X] = R[X] - 1", 0x7FFF, "0001"},
      {3, "R[X] + -3", 3, "1000"},  // the flags alone
      {3, "R[X] - -3", 3, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    for (bool fused : {true, false}) {
      // The flags clause is added here to every statement, so the table's statements must not
      // carry one.
      Machine m(set_with(lines_of(std::string(c.statement) + " flags Z N C V")), fused);
      ASSERT_FALSE(m.has_errors()) << m.problems()[0].text;
      // Two L words put r1 into R[1], high byte first: for 8000H they are 2180 and 2100. 1100 is
      // then T with X = 1, so R[X] is the register just loaded.
      m.load_image({static_cast<std::uint16_t>(0x2100 | c.r1 >> 8), static_cast<std::uint16_t>(0x2100 | (c.r1 & 0xFF)),
                    0x1100, 0x0FFF});
      EXPECT_EQ(m.run(10), Stop::Halt);
      // In the cases that only set flags, this checks that R[1] still holds r1.
      EXPECT_EQ(m.reg(1), c.value) << (fused ? "fused" : "program");
      const z7::sim::FlagValues f = m.flags();
      EXPECT_EQ(std::string({f.z ? '1' : '0', f.n ? '1' : '0', f.c ? '1' : '0', f.v ? '1' : '0'}), c.flags)
          << (fused ? "fused" : "program");
    }
  }
}

// A definition stands for a value, not for its text: QUATRO is (1 + 1) * (1 + 1) = 4, where
// pasting the text would give 1 + 1 * 1 + 1 = 3. XY names slots, which are taken from the
// instruction that uses it, and it can be joined further: with the word 1123, XY:W is 123H. The
// free text line is passed over, as it does not open with "efeito:".
TEST(Notation, DefinitionsAreSharedByEveryInstruction) {
  const std::string preamble =
      "Free text, and then the definitions:\n"
      "efeito: DOIS = 1 + 1\n"
      "efeito: QUATRO = DOIS * DOIS   // one definition uses another\n"
      "efeito: XY = X:Y\n";
  for (bool fused : {true, false}) {
    EXPECT_EQ(run_word("R[0] = QUATRO", 0x1000, fused, preamble).regs[0], 4);
    EXPECT_EQ(run_word("R[0] = XY:W", 0x1123, fused, preamble).regs[0], 0x123);
  }
}

// A step happens whole or not at all. If a read finds its port empty, everything the instruction
// did before it is taken back and PC stays on it, so that a later run starts it again from the
// beginning.
TEST(Notation, AnInputThatIsMissingLeavesTheMachineAsItWas) {
  // The two effect lines make one instruction, so the stores of the first must be withdrawn when
  // the second fails.
  Machine m(set_with(lines_of("R[0] = 7; M[5] = 9; OUT[1] = 3; SP = 4; C = 1\nR[1] = IN[2] + IN[2]")));
  ASSERT_FALSE(m.has_errors());
  m.load_image({0x1000, 0x0FFF});
  m.set_input(2, {4});
  // One word for two reads: the first IN[2] gets the 4 and the second finds nothing, so the stop
  // comes after a read that succeeded.
  EXPECT_EQ(m.run(10), Stop::Input);
  EXPECT_EQ(m.stop_detail().port, 2);
  EXPECT_EQ(m.pc(), 0);
  EXPECT_EQ(m.reg(0), 0);
  EXPECT_EQ(m.memory(5), 0);
  EXPECT_EQ(m.sp(), 0);
  EXPECT_FALSE(m.flags().c);
  EXPECT_TRUE(m.outputs().empty());
  // The attempt is not counted as a step.
  EXPECT_EQ(m.steps(), 0u);
  // Given its inputs, the same instruction runs whole.
  m.set_input(2, {4, 5});
  EXPECT_EQ(m.run(10), Stop::Halt);
  // 4 + 5: set_input replaces the port's list and reading starts at its first word. Were the new
  // words added after the old 4, the sum would be 4 + 4 = 8.
  EXPECT_EQ(m.reg(1), 9);
  EXPECT_EQ(m.reg(0), 7);
  EXPECT_EQ(m.memory(5), 9);
  // One output, though the instruction was started twice: that of the first attempt must not
  // remain.
  ASSERT_EQ(m.outputs().size(), 1u);
  EXPECT_EQ(m.outputs()[0].port, 1);
  // The step number counts from 1 and belongs to the attempt that completed.
  EXPECT_EQ(m.outputs()[0].step, 1u);

  // A read of a port that has its input is put back too: given port 2 later, as the page
  // gives it, the instruction reads port 1's first word again, 5 + 6 and not 6 + 6.
  for (bool fused : {true, false}) {
    Machine two(set_with(lines_of("R[1] = IN[1] + IN[2]")), fused);
    two.load_image({0x1000, 0x0FFF});
    two.set_input(1, {5, 6});
    EXPECT_EQ(two.run(10), Stop::Input);
    EXPECT_EQ(two.stop_detail().port, 2);
    two.set_input(2, {6});
    EXPECT_EQ(two.run(10), Stop::Halt);
    EXPECT_EQ(two.reg(1), 11) << (fused ? "fused" : "program");
  }
}

// ---- t7tool check on broken effect lines ----

using Expected = std::tuple<std::int32_t, bool, std::string>;  // line, error, text

// Returns the whole list in the checker's order, so that comparing it also catches a finding too
// many, one missing or one out of place. Any severity other than Error becomes false.
std::vector<Expected> findings_of(const std::string& text) {
  std::vector<Expected> out;
  for (const z7::tool::Finding& f : z7::tool::check_description(text)) {
    out.emplace_back(f.line, f.severity == z7::tool::Severity::Error, f.message);
  }
  return out;
}

// An ADD and a JMPD like the bundled set's, with the lines given for ADD's effect (line 3).
std::string add_with(const std::string& effect_line, const std::string& preamble = "") {
  return preamble + "$INST\nADD - 2 0 0 1 2  1 -1 -1 0  OP RD RS F  OP RD RS F\n" + effect_line +
         "\n$ENDFLAGS\n$ENDINST\n";
}

TEST(CheckEffects, EachBrokenLineAtItsLine) {
  struct Case {
    std::string name;
    std::string effect;
    std::string text;  // the error at line 3
  };
  // A local exists only from its assignment on, which is why "local read first" gets the same
  // message as an unknown name, even when the assignment stands in the body of the very if that
  // reads it.
  const std::vector<Case> cases = {
      {"unknown name", "efeito: R[RD] = R[RX]", "nome desconhecido: RX (ADD tem os slots OP RD RS F)"},
      {"missing )", "efeito: R[RD] = (R[RD] + 1", "falta ')'"},
      {"missing ]", "efeito: R[RD = 1", "falta ']'"},
      {"] inside (", "efeito: R[RD] = (1]", "falta ')' antes de ']'"},
      {"stray )", "efeito: R[RD] = 1)", "')' sem '('"},
      {"stray ]", "efeito: R[RD] = 1]", "']' sem '['"},
      {"stray }", "efeito: R[RD] = 1 }", "'}' sem '{'"},
      {"open {", "efeito: { R[RD] = 1", "falta '}' para fechar o '{'"},
      {"else alone", "efeito: else R[RD] = 1", "else sem if"},
      {"if alone", "efeito: if Z", "falta o comando do if ou do else"},
      {"odd character", "efeito: R[RD] = 1 @ 2", "caractere inesperado '@'"},
      {"number too big", "efeito: R[RD] = 10000H",
       "numero grande demais: 10000H (uma palavra vai de 0 a 65535, FFFFH)"},
      {"bad number", "efeito: R[RD] = 12G",
       "numero invalido: 12G (decimal, com H no fim em hexadecimal, com B em binario)"},
      {"no value", "efeito: R[RD] =", "falta um valor no fim da linha"},
      {"does nothing", "efeito: R[RD]", "o comando nao faz nada: falta = valor ou flags"},
      {"two values", "efeito: R[RD] = 1 2", "esperava ; ou o fim da linha e veio 2"},
      {"flags C of &", "efeito: R[RD] = R[RD] & R[RS] flags Z N C",
       "flags C: C vem de uma soma, subtracao ou deslocamento (+ - << >> asr); este valor vem de &"},
      {"flags V of <<", "efeito: R[RD] = R[RD] << 1 flags V",
       "flags V: V vem de uma soma ou subtracao (+ -); este valor vem de <<"},
      {"flags of a letter", "efeito: R[RD] = R[RD] + 1 flags Z Q", "flags: Q nao e uma flag (Z N C V)"},
      {"flags twice", "efeito: R[RD] = R[RD] + 1 flags ZN Z", "flags: Z aparece duas vezes"},
      {"flags empty", "efeito: R[RD] = R[RD] + 1 flags", "flags sem nenhuma flag: escreva, por exemplo, flags Z N"},
      {"slot assigned", "efeito: RD = 1", "o slot RD nao recebe valor: e um campo da palavra"},
      {"input assigned", "efeito: IN[1] = 1", "IN[...] e uma entrada: so pode ser lido"},
      {"output read", "efeito: R[RD] = OUT[1]", "OUT[...] e uma saida: so recebe valor (OUT[P] = valor)"},
      {"constant assigned", "efeito: 5 = 3", "o lado esquerdo do = nao recebe valor"},
      {"sum assigned", "efeito: R[RD] + 1 = 3", "o lado esquerdo do = nao recebe valor"},
      {"data and more", "efeito: data; R[RD] = 1", "data e o efeito inteiro: nada mais vai junto"},
      {"data in a block", "efeito: if Z { data }", "data e o efeito inteiro: nao vai dentro de if nem de { }"},
      {"function arity", "efeito: R[RD] = sext(1)", "sext precisa de 2 valores, e nao 1"},
      {"carry of no sum", "efeito: C = carry(R[RD])",
       "carry(...) precisa de uma soma ou subtracao, como carry(R[RD] + R[RS])"},
      {"carry of a shift", "efeito: C = carry(R[RD] << 1)",
       "carry(...) precisa de uma soma ou subtracao, como carry(R[RD] + R[RS])"},
      {"comma outside", "efeito: R[RD] = 1, 2", "',' fora dos valores de uma funcao"},
      {": of numbers", "efeito: R[RD] = 1:2", "':' junta nomes de slots, como KH:KL"},
      {"R without index", "efeito: R = 1", "R se usa com um indice: R[...]"},
      {"function without (", "efeito: R[RD] = bit", "bit e uma funcao: bit(...)"},
      {"keyword as value", "efeito: R[RD] = if", "esperava um valor e veio if"},
      {"local read first", "efeito: R[RD] = t; t = 1", "nome desconhecido: t (ADD tem os slots OP RD RS F)"},
      {"unknown name in a condition", "efeito: if (X) R[RD] = 5", "nome desconhecido: X (ADD tem os slots OP RD RS F)"},
      {"local read first in a condition", "efeito: if (t) t = 1", "nome desconhecido: t (ADD tem os slots OP RD RS F)"},
      {"output read in a condition", "efeito: if (OUT[1]) R[RD] = 1",
       "OUT[...] e uma saida: so recebe valor (OUT[P] = valor)"},
      {"halt with more", "efeito: halt 1", "halt vem sozinho no comando"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findings_of(add_with(c.effect)), (std::vector<Expected>{{3, true, c.text}}));
  }
}

TEST(CheckEffects, DefinitionsSlotsAndLookalikes) {
  // A definition that names a slot the instruction lacks is an error where it is used.
  EXPECT_EQ(findings_of(add_with("efeito: PC = ALVO", "efeito: ALVO = PC + 1 + sext(D1:D2:D3, 12)\n")),
            (std::vector<Expected>{
                {4, true, "ALVO (definido na linha 1) usa D1, que nao e slot de ADD (ADD tem os slots OP RD RS F)"}}));
  EXPECT_EQ(findings_of(add_with("efeito: ALVO = 1", "efeito: ALVO = 2\n")),
            (std::vector<Expected>{{4, true, "ALVO e uma definicao e nao recebe valor"}}));
  const std::vector<std::pair<std::string, std::string>> preambles = {
      {"efeito: R[1] = 2", "antes de $INST, uma linha de efeito define um nome: efeito: NOME = valor"},
      {"efeito: PC = 2", "PC e um nome da notacao e nao pode ser definido"},
      {"efeito: sext = 2", "sext e um nome da notacao e nao pode ser definido"},
      {"efeito: flags = 1", "flags e um nome da notacao e nao pode ser definido"},
      {"efeito: A = A + 1", "A nao pode usar a si mesmo"},
      {"efeito: A = (1", "falta ')'"},
      {"efeito: A = 1 2", "esperava o fim da linha e veio 2"},
  };
  for (const auto& [line, text] : preambles) {
    SCOPED_TRACE(line);
    EXPECT_EQ(findings_of(add_with("efeito: R[RD] = 1", line + "\n")), (std::vector<Expected>{{1, true, text}}));
  }
  // The repeated definition is the one reported, and its message points back to the first.
  EXPECT_EQ(findings_of(add_with("efeito: R[RD] = 1", "efeito: A = 1\nefeito: A = 2\n")),
            (std::vector<Expected>{{2, true, "A ja foi definido na linha 1"}}));

  // A line that looks meant as an effect line, and an instruction left without one. The
  // instructions that no source line can reach (a mnemonic defined again, one in lower
  // case, one that starts a comment) are never run: they need none.
  const std::string isa =
      "$INST\n"
      "ADD - 2 0 0 1 2  1 -1 -1 0  OP RD RS F  OP RD RS F\n"
      "Efeito: R[RD] = R[RD] + R[RS]\n"
      "$ENDFLAGS\n"
      "SUB - 2 0 0 1 2  1 -1 -1 1  OP RD RS F  OP RD RS F\n"
      "efeito: R[RD] = R[RD] - R[RS]\n"
      "$ENDFLAGS\n"
      "SUB - 2 0 0 1 2  1 -1 -1 2  OP RD RS F  OP RD RS F\n"
      "$ENDFLAGS\n"
      "mov - 2 0 0 1 2  1 -1 -1 3  OP RD RS F  OP RD RS F\n"
      "$ENDFLAGS\n"
      ";NOP - 0 0 0 1 1  1 0 0 4  OP A B C  OP A B C\n"
      "$ENDFLAGS\n"
      "$ENDINST\n";
  EXPECT_EQ(
      findings_of(isa),
      (std::vector<Expected>{
          {2, false, "ADD nao tem linha de efeito: t7tool run para nela (sem-efeito)"},
          {3, false, "a linha parece de efeito, mas so \"efeito:\" (minusculas, com os dois pontos) abre uma"},
          {8, false, "o mnemonico SUB ja foi definido na linha 5: esta definicao nunca e usada"},
          {10, false, "o mnemonico \"mov\" tem letras minusculas e nunca e encontrado: o fonte passa a maiusculas"},
          {12, false,
           "o mnemonico ;NOP comeca com \";\": no fonte e sempre um comentario, e a instrucao nunca e encontrada"}}));

  // A slot named like a name of the machine, when the slot holds an operand; a slot that
  // holds a literal digit is no one's to read.
  const std::vector<std::pair<std::string, std::vector<Expected>>> clashes = {
      {"MOVC - 1 0 0 1 1  1 -1 0 7  OP C B A  OP C B A",
       {{3, false,
         "o slot C de MOVC tem um nome da notacao: no efeito, C nao e o slot; de outro nome ao slot em ord2 e camp"}}},
      {"MOVC - 0 1 0 1 1  1 -4 0 7  OP C B A  OP C B A",
       {{3, false,
         "o slot C de MOVC tem um nome da notacao: no efeito, C nao e o slot; de outro nome ao slot em ord2 e camp"}}},
      {"MOVC - 0 0 0 1 1  1 5 0 7  OP C B A  OP C B A", {}},
  };
  // R[0] = C reads the flag C in each case, and the warning falls on that effect line, not on the
  // line that names the slot. In the last case slot C holds the fixed digit 5, so nothing is
  // reported.
  for (const auto& [line, expected] : clashes) {
    SCOPED_TRACE(line);
    EXPECT_EQ(findings_of("$INST\n" + line + "\nefeito: R[0] = C\n$ENDFLAGS\n$ENDINST\n"), expected);
  }
  // Several problems, each at its line, and one per line.
  const std::string several =
      "$INST\n"
      "ADD - 2 0 0 1 2  1 -1 -1 0  OP RD RS F  OP RD RS F\n"
      "efeito: R[RD] = (1 + ; R[RD] = )\n"
      "efeito: R[RD] = R[RX]\n"
      "$ENDFLAGS\n"
      "$ENDINST\n";
  EXPECT_EQ(findings_of(several),
            (std::vector<Expected>{{3, true, "esperava um valor e veio ;"},
                                   {4, true, "nome desconhecido: RX (ADD tem os slots OP RD RS F)"}}));
}

// Warnings count here as well as errors: both lists must be empty, the checker's and the one the
// machine makes on loading the description.
TEST(CheckEffects, TheBundledSetIsClean) {
  const std::string isa = t7test::bundled_isa();
  EXPECT_TRUE(z7::tool::check_description(isa).empty());
  Machine m(isa);
  EXPECT_TRUE(m.problems().empty());
}

}  // namespace
