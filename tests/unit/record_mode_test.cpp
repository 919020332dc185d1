// The passes under a reporter that records and continues: every error of every pass is
// kept, with where it stands, nothing is written to the console but the progress lines,
// and the lines after an error are read as they would be without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/records.hpp"
#include "core/text.hpp"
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
using Placed = std::tuple<int, std::int32_t, std::int32_t, std::int32_t>;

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
  std::vector<Placed> places() const {
    std::vector<Placed> out;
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
  EXPECT_EQ(r.places(), (std::vector<Placed>{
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

// A report of the passes after pass 1 names a token of the stored line; in the line as
// read that token begins where stored_token_offset says, whatever pass 1 dropped or joined.
TEST(RecordMode, AStoredTokenIsFoundInTheLineAsRead) {
  const std::vector<std::string> lines = {
      "   LDL R1, FOO",   "LOOP: LDL R1,  FOO ; note",
      "X: DB #1, #70000", "Y: DB ZED",
      "\tTWO\t#1,\t#2",   ".ORG #5 ; note",
      ".CODE .DATA",      "A: B:",
      "   NOP",           "Z: DB #2,#3,#4",
      "   LDL R2,#300",   ": DB #7",
  };
  std::string source;
  for (const std::string& l : lines) source += l + "\n";
  Recorded r(source);
  std::size_t checked = 0;
  for (const SourceLine& stored : r.run.all_lines) {
    SCOPED_TRACE(stored.text().str());
    std::string as_read = lines[static_cast<std::size_t>(stored.line_number - 1)];
    uppercase_source(as_read);
    std::size_t position = 0;
    std::int32_t k = 0;
    for (std::string_view t = next_token(stored.text(), position); !t.empty();
         t = next_token(stored.text(), position)) {
      std::size_t at = stored_token_offset(as_read, r.instr_list, k++);
      std::string_view first = next_token(as_read, at);
      EXPECT_TRUE(t.substr(0, first.size()) == first) << "token " << k - 1 << " \"" << t << "\" at \"" << first << "\"";
      ++checked;
    }
  }
  EXPECT_GT(checked, lines.size());
  // The reports of passes 2 to 5 on these lines (pass 1 reports 108 at "B:"): 112 at ZED
  // (line 4), at FOO (line 1, offset 11; line 2, offset 15), 117 at #70000 (line 3), 115
  // at #300 (line 11).
  std::vector<std::pair<std::int32_t, std::size_t>> columns;
  for (const Report& rep : r.rep.reports()) {
    if (rep.source_offset >= 0) continue;
    ASSERT_GE(rep.stored_token, 0);
    std::string as_read = lines[static_cast<std::size_t>(rep.line - 1)];
    uppercase_source(as_read);
    columns.emplace_back(rep.line, stored_token_offset(as_read, r.instr_list, rep.stored_token));
  }
  EXPECT_EQ(columns, (std::vector<std::pair<std::int32_t, std::size_t>>{{4, 6}, {1, 11}, {2, 15}, {3, 10}, {11, 10}}));
}

TEST(RecordMode, ANormalReporterStillStopsAtTheFirstError) {
  InstrList instr_list;
  load_instruction_set_text(instr_list, kIsa);
  Assembly run;
  TextOut console;
  Reporter rep(console);
  run_passes(instr_list, SourceInput::text("   LDL R1, FOO\n   LDL R1, BAR\n"), run, rep);
  // The report knows where it stands in this mode too.
  EXPECT_EQ(rep.reports(), std::vector<Report>{Report::coded(ERR_UNDECLARED_LABEL, Place::stored(1, 2), "FOO")});
  EXPECT_TRUE(rep.failed());
  EXPECT_NE(console.captured().find("ERRO:  FOO    LINHA 1"), std::string::npos);
}

}  // namespace
}  // namespace z7
