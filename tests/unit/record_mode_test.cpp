// The passes under a reporter that records and continues: every error of every pass is
// kept, with where it stands, nothing is written to the console but the progress lines,
// and the lines after an error are read as they would be without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "pass_rows.hpp"
#include "passes/passes.hpp"

namespace z7 {
namespace {

// LDL: one register and one constant or label, an 8-bit field. NOP: no operand. TWO: two
// constants in two words.
constexpr const char* kIsa =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "NOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "TWO - 0 2 0 2 1 5 -4 -4 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "BAD - 0 0 0 1 1 0 0 0 0 A B C D A B C Z\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

// code, line, source offset, stored token
using Place = std::tuple<int, std::int32_t, std::int32_t, std::int32_t>;

struct Recorded {
  InstrList instr_list;
  Assembly run;
  TextOut console;
  Reporter rep{console};

  explicit Recorded(std::string source) {
    load_instruction_set_text(instr_list, kIsa);
    rep.record_and_continue();
    run_passes(instr_list, SourceInput::text(std::move(source)), run, rep);
  }
  std::vector<Place> places() const {
    std::vector<Place> out;
    for (const Report& r : rep.reports()) out.emplace_back(r.code, r.line, r.source_offset, r.stored_token);
    return out;
  }
};

TEST(RecordMode, KeepsEveryErrorOfEveryPassWithItsPlace) {
  Recorded r(
      "A: LDL R1, R2 ; two registers\n"  // 101 at the count check, about the mnemonic
      "   TWO #1, R1\n"                  // 101: a register after a constant
      "B: NOP\n"
      "   LDL R1, FOO\n"    // 112 in pass 3
      "C: DB ZED\n"         // 112 in pass 2
      "   LDL R1, #300\n"   // 115 in pass 5
      "D: DB #1, #70000\n"  // 117 in pass 4
      "   BAD\n"            // 119 in pass 5
      "   LDL R2, #TAB\n"   // 106 in pass 1
      "   NOP NOP\n");      // 109
  EXPECT_EQ(r.places(), (std::vector<Place>{
                            {ERR_BAD_FORMAT, 1, 3, -1},
                            {ERR_BAD_FORMAT, 2, 11, -1},
                            {ERR_NOT_BINARY, 9, 11, -1},
                            {ERR_INSTR_POSITION, 10, 7, -1},
                            {ERR_UNDECLARED_LABEL, 5, -1, 2},
                            {ERR_UNDECLARED_LABEL, 4, -1, 2},
                            {ERR_RANGE_16, 7, -1, 3},
                            {ERR_RANGE_8, 6, -1, 2},
                            {ERR_FIELD_NOT_FOUND, 8, -1, 0},
                        }));
  EXPECT_FALSE(r.rep.failed());
  // Nothing but the progress lines reaches the console.
  EXPECT_EQ(r.console.captured().find("ERRO"), std::string::npos);
}

TEST(RecordMode, TheCounterMovesAsForTheTokensBeforeTheError) {
  // The line of an error is stored as far as it was read, its label is entered, and the
  // counter has moved for its instruction (LDL one word, TWO two): B stands at 1, C at 3.
  Recorded r(
      "A: LDL R1, R2\n"
      "B: TWO #1, R1\n"
      "C: NOP\n");
  EXPECT_EQ(rows(r.run.symbol_list), (std::vector<SymbolRow>{
                                         {"A", "0000", "0000"},
                                         {"B", "0001", "0000"},
                                         {"C", "0003", "0000"},
                                     }));
  EXPECT_EQ(rows(r.run.all_lines),
            (std::vector<LineRow>{{"LDL R1,R2", 1, "0000"}, {"TWO #1", 2, "0001"}, {"NOP", 3, "0003"}}));
}

TEST(RecordMode, ALineThatFailsAfterPassOneKeepsItsPlaceAmongTheCodeLines) {
  Recorded r(
      "   NOP\n"
      "   LDL R1, FOO\n"
      "   LDL R1, #300\n"
      "   NOP\n");
  ASSERT_EQ(r.run.code_lines.size(), 4u);
  std::vector<std::string> codes;
  for (const SourceLine& l : r.run.code_lines) codes.emplace_back(l.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"0000", "0000", "0000", "0000"}));
  EXPECT_EQ(r.rep.reports().size(), 2u);
}

TEST(RecordMode, ANormalReporterStillStopsAtTheFirstError) {
  InstrList instr_list;
  load_instruction_set_text(instr_list, kIsa);
  Assembly run;
  TextOut console;
  Reporter rep(console);
  run_passes(instr_list, SourceInput::text("   LDL R1, FOO\n   LDL R1, BAR\n"), run, rep);
  ASSERT_EQ(rep.reports().size(), 1u);
  EXPECT_EQ(rep.reports()[0].stored_token, -1);
  EXPECT_TRUE(rep.failed());
  EXPECT_NE(console.captured().find("ERRO:  FOO    LINHA 1"), std::string::npos);
}

}  // namespace
}  // namespace z7
