// The small demo program with its two-instruction description, followed pass by pass
// through the lists, then into the HEX image and the listing, and once as a whole run of
// the console program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "output/writers.hpp"
#include "pass_rows.hpp"
#include "passes/passes.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

// The expected words follow from these two rows: LDL R1,#12H becomes 2112 and JMPD #FFEH becomes
// 3FFE. A change to a field here changes the image and the listing too.
constexpr const char* kDescription =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "JMPD - 0 1 1 1 4 3 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

constexpr const char* kSource =
    "; demo\n"
    "        .CODE\n"
    "START:  LDL R1, BUF\n"
    "        JMPD START\n"
    "        .ENDCODE\n"
    "BUF:    DB #12H, #34H\n";

// The image of the demo: its two words, then fifteen empty records.
constexpr const char* kHexImage =
    ":1000000021123FFE00000000000000000000000080\r\n"
    ":1000100000000000000000000000000000000000E0\r\n"
    ":1000200000000000000000000000000000000000D0\r\n"
    ":1000300000000000000000000000000000000000C0\r\n"
    ":1000400000000000000000000000000000000000B0\r\n"
    ":1000500000000000000000000000000000000000A0\r\n"
    ":100060000000000000000000000000000000000090\r\n"
    ":100070000000000000000000000000000000000080\r\n"
    ":100080000000000000000000000000000000000070\r\n"
    ":100090000000000000000000000000000000000060\r\n"
    ":1000A0000000000000000000000000000000000050\r\n"
    ":1000B0000000000000000000000000000000000040\r\n"
    ":1000C0000000000000000000000000000000000030\r\n"
    ":1000D0000000000000000000000000000000000020\r\n"
    ":1000E0000000000000000000000000000000000010\r\n"
    ":1000F0000000000000000000000000000000000000\r\n"
    ":00000001FF\r\n";

// Address, word and text, separated by tabs: two code rows, then two data rows. The second datum
// of BUF has no name, so its row ends right after the tab.
constexpr const char* kListing =
    "0000\t2112\tLDL R1,#12H\r\n"
    "0001\t3FFE\tJMPD #FFEH\r\n"
    "0002\t0012\tBUF\r\n"
    "0003\t0034\t\r\n";

// The tests use bare relative file names, and the last one compares the whole directory listing,
// so each needs a working directory with nothing else in it.
class WorkedExample : public z7test::TempDirTest {};

// The order of the calls matters: each pass works on the lists as the one before left them. The
// error flag is asserted after each step, so a failure stops at the pass that caused it and shows
// its console text.
TEST_F(WorkedExample, ThroughThePassesAndWriters) {
  InstrList instr_list;
  Assembly run;
  LineList& all_lines = run.all_lines;
  LineList& code_lines = run.code_lines;
  LineList& data_lines = run.data_lines;
  SymbolList& symbol_list = run.symbol_list;
  TextOut console;
  Reporter rep(console);
  load_instruction_set_text(instr_list, kDescription);
  ASSERT_EQ(instr_list.size(), 2u);

  preprocess(SourceInput::text(kSource), instr_list, all_lines, symbol_list, run.marks, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  // Each row is text, source line and address. Directives take up no word: .CODE shares 0000 with
  // LDL, and .ENDCODE shares 0002 with BUF. The blank before LDL is what remains after START: is
  // taken off.
  EXPECT_EQ(rows(all_lines), (std::vector<LineRow>{{".CODE", 2, "0000"},
                                                   {" LDL R1,BUF", 3, "0000"},
                                                   {"JMPD START", 4, "0001"},
                                                   {".ENDCODE", 5, "0002"},
                                                   {"BUF: DB #12H,#34H", 6, "0002"}}));
  // Name, address, content: BUF lies at 0002 and already holds its first datum, 12H.
  const std::vector<SymbolRow> labels = {{"START", "0000", "0000"}, {"BUF", "0002", "0012"}};
  EXPECT_EQ(rows(symbol_list), labels);

  // No name follows DB: only the rebuilt texts change (the leading blank goes).
  substitute_pseudo_memory(instr_list, all_lines, symbol_list, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  EXPECT_EQ(rows(all_lines), (std::vector<LineRow>{{".CODE", 2, "0000"},
                                                   {"LDL R1,BUF", 3, "0000"},
                                                   {"JMPD START", 4, "0001"},
                                                   {".ENDCODE", 5, "0002"},
                                                   {"BUF: DB #12H,#34H", 6, "0002"}}));
  EXPECT_EQ(rows(symbol_list), labels);

  substitute_labels(instr_list, all_lines, code_lines, data_lines, symbol_list, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  // LDL receives the content of BUF (12H), not its address (0002). JMPD receives a distance
  // counted from the word after it: 0000 - (0001 + 1) = -2, which is FFE in twelve bits.
  EXPECT_EQ(rows(all_lines), (std::vector<LineRow>{{".CODE", 2, "0000"},
                                                   {"LDL R1,#12H", 3, "0000"},
                                                   {"JMPD #FFEH", 4, "0001"},
                                                   {".ENDCODE", 5, "0002"},
                                                   {"BUF: DB #12H,#34H", 6, "0002"}}));
  // Code and data are now in separate lists, with the directives in neither, while line numbers
  // and addresses stay as they were.
  EXPECT_EQ(rows(code_lines), (std::vector<LineRow>{{"LDL R1,#12H", 3, "0000"}, {"JMPD #FFEH", 4, "0001"}}));
  EXPECT_EQ(rows(data_lines), (std::vector<LineRow>{{"BUF: DB #12H,#34H", 6, "0002"}}));
  EXPECT_EQ(rows(symbol_list), labels);

  substitute_memory(instr_list, data_lines, symbol_list, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  // Only the second datum is new: 34H at 0003, under an empty name.
  EXPECT_EQ(rows(symbol_list),
            (std::vector<SymbolRow>{{"START", "0000", "0000"}, {"BUF", "0002", "0012"}, {"", "0003", "0034"}}));

  substitute_code(instr_list, code_lines, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  ASSERT_EQ(code_lines.size(), 2u);
  // The word goes into a field of its own and the text stays, since the listing prints both.
  EXPECT_EQ(code_lines[0].code, "2112");
  EXPECT_EQ(code_lines[1].code, "3FFE");
  EXPECT_EQ(rows(code_lines), (std::vector<LineRow>{{"LDL R1,#12H", 3, "0000"}, {"JMPD #FFEH", 4, "0001"}}));

  write_listing("DEMO.txt", code_lines, symbol_list, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  write_hex("DEMO.hex", code_lines, rep);
  ASSERT_EQ(rep.error_flag, 0) << console.captured();
  std::string hex = z7test::read_bytes("DEMO.hex").value_or("<no DEMO.hex>");
  // The first record is compared alone so that a wrong code word shows in a short message. Its
  // checksum: 10H + 21H + 12H + 3FH + FEH = 180H, and the low byte 80H negated is 80H.
  EXPECT_EQ(hex.substr(0, hex.find('\r')), ":1000000021123FFE00000000000000000000000080");
  EXPECT_EQ(hex, kHexImage);
  EXPECT_EQ(z7test::read_bytes("DEMO.txt"), kListing);

  // The console text has built up over all the calls, so this checks the order of the messages and
  // that nothing else was printed.
  EXPECT_EQ(console.captured(),
            "\tPRE PROCESSANDO...\r\n"
            "\tSUBSTITUINDO PSEUDO MEMORIA...\r\n"
            "\tSUBSTITUINDO LABELs...\r\n"
            "\tSUBSTITUINDO MEMORIA...\r\n"
            "\tSUBSTITUINDO CODIGO...\r\n"
            "\tMONTANDO ARQUIVO .TXT ...\r\n"
            "\tMONTANDO ARQUIVO .HEX ...\r\n");
}

// The listing gathers a row on the stack when it fits in 128 bytes and in a string when it
// does not; either way the row ends in CR LF and the next row starts on its own line.
TEST_F(WorkedExample, ListingRowsOfEveryLengthEndTheirLine) {
  // The first row, "0000\t2112\tLDL R1," and the constant and its line feed, is 18 bytes
  // longer than the constant: 128 bytes with 106 leading zeros, 129 with 107.
  for (std::size_t zeros : {0u, 106u, 107u, 120u}) {
    // Leading zeros lengthen the text but not the value, so the word stays 2112 for each length.
    // The rows come to 22, 128, 129 and 142 bytes.
    const std::string constant = "#" + std::string(zeros, '0') + "12H";
    SCOPED_TRACE("first row of " + std::to_string(18 + constant.size()) + " bytes");
    InstrList instr_list;
    load_instruction_set_text(instr_list, kDescription);
    Assembly run;
    TextOut console;
    Reporter rep(console);
    run_passes(
        instr_list,
        SourceInput::text("        .CODE\nSTART:  LDL R1, " + constant + "\n        JMPD START\n        .ENDCODE\n"),
        run, rep);
    ASSERT_EQ(rep.error_flag, 0) << console.captured();
    write_listing("DEMO.txt", run.code_lines, run.symbol_list, rep);
    ASSERT_EQ(rep.error_flag, 0) << console.captured();
    // This source has no data, and the label START gets no row of its own, so the listing ends
    // after the jump.
    EXPECT_EQ(z7test::read_bytes("DEMO.txt"), "0000\t2112\tLDL R1," + constant + "\r\n0001\t3FFE\tJMPD #FFEH\r\n");
  }
}

// The command goes through the shell and the arguments are inserted as written, so a caller can
// pass an empty one as ''. Both output streams land in files in the working directory. A program
// that does not exit normally gives -1.
int run_console_program(const std::string& arguments) {
  std::string command = std::string("'") + Z7_CLI_PATH + "' " + arguments + " > stdout.bin 2> stderr.bin";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With -D the console stays silent and the outcome is read from debug.inf, where "0" goes with a
// run without errors.
TEST_F(WorkedExample, WholeRunInDebugMode) {
  z7test::write_bytes("DEMO.ASM", kSource);
  z7test::write_bytes("demo.isa", kDescription);
  EXPECT_EQ(run_console_program("DEMO.ASM -L -D demo.isa"), 0);
  EXPECT_EQ(z7test::read_bytes("stdout.bin"), "");
  EXPECT_EQ(z7test::read_bytes("stderr.bin"), "");
  EXPECT_EQ(z7test::read_bytes("debug.inf"), "0");
  EXPECT_EQ(z7test::read_bytes("DEMO.hex"), kHexImage);
  EXPECT_EQ(z7test::read_bytes("DEMO.txt"), kListing);
  // Only the presence of the symbol file is checked here, not its bytes.
  EXPECT_TRUE(z7test::read_bytes("DEMO.sym").has_value());
}

TEST_F(WorkedExample, WholeRunOnTheConsole) {
  z7test::write_bytes("DEMO.ASM", kSource);
  z7test::write_bytes("demo.isa", kDescription);
  // The two empty arguments hold the places of the listing and debug switches, so that the
  // description stays fourth.
  EXPECT_EQ(run_console_program("DEMO.ASM '' '' demo.isa"), 0);
  const std::string tail =
      "\tPRE PROCESSANDO...\r\n"
      "\tSUBSTITUINDO PSEUDO MEMORIA...\r\n"
      "\tSUBSTITUINDO LABELs...\r\n"
      "\tSUBSTITUINDO MEMORIA...\r\n"
      "\tSUBSTITUINDO CODIGO...\r\n"
      "\tMONTANDO ARQUIVO .HEX ...\r\n"
      "\tSUCESSO.\r\n\r\n";
  std::string out = z7test::read_bytes("stdout.bin").value_or("");
  // Without this check a shorter output would make the subtraction below wrap around and substr
  // throw. Whatever is printed ahead of the tail is not compared.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(z7test::read_bytes("DEMO.hex"), kHexImage);
  // The exact set also proves that no listing, symbol file or debug.inf appears unasked; the two
  // .bin files come from the redirections.
  EXPECT_EQ(z7test::entries(dir()),
            (std::set<std::string>{"DEMO.ASM", "DEMO.hex", "demo.isa", "stderr.bin", "stdout.bin"}));
}

}  // namespace
}  // namespace z7
