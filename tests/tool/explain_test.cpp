// The explained listing: the golden output for the main example, what it says of output
// orders, operands that land nowhere or in several digits, and jumps; and its errors,
// which are the errors z7ari reports for the same source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/driver.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "tool/explain.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

using z7test::read_bytes;

// Both paths go through project_file, so the test reads the project's own description and source.
// The expected text passes through tool_lines to take the platform's line ends, as the program's
// output does. An expected file that can't be read counts as empty text, so the comparison fails
// as soon as the run prints anything.
TEST(Explain, GoldenOutputForTheMainExample) {
  t7test::ProgramRun run = t7test::run_t7tool(
      {"explain", t7test::project_file("examples/z7.isa"), t7test::project_file("examples/tabela.asm")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            t7test::tool_lines(read_bytes(t7test::project_file("tests/tool/expected/tabela.explain")).value_or("")));
}

// Each template has its own way of placing operands. ST writes its two registers in swapped order,
// TWICE repeats R and drops B, LOST declares two registers but has one register field, MIX puts
// one constant in a two-digit and a one-digit field, and GAP has its register in the first digit.
constexpr const char* kIsa =
    "$INST\n"
    "ST - 2 0 0 1 3 5 -1 -1 1 OP RS RA F OP RA RS F\n$ENDFLAGS\n"
    "TWICE - 1 0 0 1 1 9 -1 0 0 OP R B C OP R R C\n$ENDFLAGS\n"
    "LOST - 2 0 0 1 1 A -1 0 0 OP R B C OP R B C\n$ENDFLAGS\n"
    "MIX - 0 1 0 1 1 7 -8 0 -4 OP A B C OP A B C\n$ENDFLAGS\n"
    "JSRD - 0 1 1 1 4 7 -12 0 0 OP D1 D2 D3 OP D1 D2 D3\n$ENDFLAGS\n"
    "GAP - 1 0 0 1 1 -1 0 0 0 R A B C R A B C\n$ENDFLAGS\n"
    "$ENDINST\n";

// A failed EXPECT doesn't stop the helper: the finding's message is printed and the text is still
// returned, so the caller's comparison runs as well.
std::string explained(const std::string& source) {
  InstrList isa;
  load_instruction_set_text(isa, kIsa);
  Explanation e = explain_program(isa, source);
  EXPECT_FALSE(e.error) << e.error->message;
  return e.text;
}

// A displacement counts from the word after the jump. JSRD SUB at 0014 gives 0016 - 0015 = 1, and
// #FFEH at 0015 reads as -2, so it lands on 0016 - 2 = 0014. The .ORG line has no entry of its
// own, yet it counts as a source line, so ST is linha 2.
TEST(Explain, SaysWhichOperandFilledWhichDigit) {
  EXPECT_EQ(explained("        .ORG #10H\n"
                      "        ST R3, R7\n"
                      "        TWICE R3\n"
                      "        LOST R1, R2\n"
                      "        MIX #5\n"
                      "        JSRD SUB\n"
                      "        JSRD #FFEH\n"
                      "SUB:    GAP R12\n"),
            "0010  5731  ST R3,R7  (linha 2)\n"
            "        R3 -> digito 3\n"
            "        R7 -> digito 2\n"
            "        literais: digito 1 = 5, digito 4 = 1\n"
            "0011  9330  TWICE R3  (linha 3)\n"
            "        R3 -> digitos 2-3\n"
            "        literais: digito 1 = 9, digito 4 = 0\n"
            "0012  A100  LOST R1,R2  (linha 4)\n"
            "        R1 -> digito 2\n"
            "        R2 -> nenhum digito\n"
            "        literais: digito 1 = A, digitos 3-4 = 00\n"
            "0013  7055  MIX #5  (linha 5)\n"
            "        #5 -> digitos 2-4\n"
            "        literais: digito 1 = 7\n"
            "0014  7001  JSRD #001H  (linha 6)\n"
            "        #001H -> digitos 2-4\n"
            "        literais: digito 1 = 7\n"
            "        salto: deslocamento 1, destino 0016 (SUB)\n"
            "0015  7FFE  JSRD #FFEH  (linha 7)\n"
            "        #FFEH -> digitos 2-4\n"
            "        literais: digito 1 = 7\n"
            "        salto: deslocamento -2, destino 0014\n"
            "0016  C000  GAP R12  (linha 8)\n"
            "        R12 -> digito 1\n"
            "        literais: digitos 2-4 = 000\n");
}

class ExplainErrors : public z7test::TempDirTest {};

// Each source fails in explain with the error that z7ari prints for it: the same line,
// message and text, only on one line.
TEST_F(ExplainErrors, AreTheErrorsOfTheAssembler) {
  struct Case {
    const char* name;
    // Not owned: the string it points into must outlive the cases.
    const char* isa;
    std::string source;
    std::string finding;  // what explain prints on standard error
    std::string report;   // what z7ari prints
  };
  const std::string bundled = t7test::bundled_isa();
  // BAD takes no operands but its code has a register field, so the marker -1 stays in the code
  // text: 1, -1, 0, 0 joined give 1-100.
  const std::string unfilled = "$INST\nBAD - 0 0 0 1 1 1 -1 0 0 OP R B C OP R B C\n$ENDFLAGS\n$ENDINST\n";
  const std::vector<Case> cases = {
      {"undeclared label", bundled.c_str(), "  NOP\n  JMPD FOO\n", "p.asm:2: erro: Label nao declarado. (FOO)",
       "ERRO:  FOO    LINHA 2\r\nLabel nao declarado.\r\n\r\n\r\n"},
      {"operand counts", bundled.c_str(), "  ADD R1 ; soma\n",
       "p.asm:1: erro: Instrucao com formato inv\xE1lido. (  ADD R1 ; SOMA)",
       "ERRO:    ADD R1 ; SOMA    LINHA 1\r\nInstrucao com formato inv\xE1lido.\r\n\r\n\r\n"},
      {"two-line message", bundled.c_str(), "\n\n  ADDI R1, #16\n",
       "p.asm:3: erro: Constante inferior a -7 ou superior a 8. (10)",
       "ERRO:  10    LINHA 3\r\nConstante inferior a -7 ou superior\r\na 8.\r\n\r\n\r\n"},
      {"duplicate label", bundled.c_str(), "A: NOP\nA: NOP\n", "p.asm:2: erro: Declaracao duplificada do label. (A)",
       "ERRO:  A    LINHA 2\r\nDeclaracao duplificada do label.\r\n\r\n\r\n"},
      {"code text refused by the HEX writer", unfilled.c_str(), "  BAD\n",
       "p.asm:0: erro: Numero nao esta na base hexadecimal. (1-100)",
       "ERRO:  1-100    LINHA 0\r\nNumero nao esta na base hexadecimal.\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstrList isa;
    load_instruction_set_text(isa, c.isa);
    Explanation e = explain_program(isa, c.source);
    // Fatal, because the next check dereferences the error.
    ASSERT_TRUE(e.error);
    EXPECT_EQ(format_finding("p.asm", *e.error), c.finding);
    // A failed run leaves no partial listing.
    EXPECT_EQ(e.text, "");

    // The driver reads its input from disk, while explain_program took the same source from
    // memory.
    z7test::write_bytes("p.asm", c.source);
    z7test::write_bytes("set.isa", c.isa);
    TextOut console;
    EXPECT_EQ(assemble_to(4, {"p.asm", "", "", "set.isa"}, console), RunOutcome::Error);
    const std::string& out = console.captured();
    // Compares only the end of the console text, since other output may come before the report.
    // The min keeps the start at 0 when the output is shorter than the report; otherwise the
    // unsigned subtraction would wrap and substr would throw.
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.report.size())), c.report);
  }
}

}  // namespace
}  // namespace z7::tool
