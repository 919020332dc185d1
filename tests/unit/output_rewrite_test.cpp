// Output files replace the old ones whole (a new file renamed over the old one at close):
// after a run in a folder that holds the outputs of an earlier, larger run (or of a run
// that stopped at an error), every file holds exactly the bytes a fresh folder gets, and
// a writer stopped half-way leaves just what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "entry/driver.hpp"
#include "io/textio.hpp"
#include "output/writers.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using z7test::read_bytes;
using z7test::write_bytes;

const std::vector<std::string> kOutputs = {"P.hex", "P.txt", "P.sym", "debug.inf"};

// A long program, a short one, and one that stops in pass 3 with an undeclared label.
std::string long_program() {
  std::string text = "START: LDL R1, #0\n";
  for (int i = 0; i < 300; ++i) text += "L" + std::to_string(i) + ": ADD R1, R2 ; step\n";
  text += "T: DB #1, #2, #3, #4\n";
  return text;
}
const char kShortProgram[] = "X: LDL R1, #5\nJMPD X\n";
const char kFailingProgram[] = "X: LDL R1, #5\nJMPD NOWHERE\n";

class OutputRewrite : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    std::filesystem::copy_file(std::filesystem::path(Z7_SOURCE_DIR) / "examples" / "z7.isa", "z7.isa");
  }

  // Assembles `source` as P.ASM with the listing and debug switches; returns the outputs.
  std::vector<std::optional<std::string>> run(const std::string& source) {
    write_bytes("P.ASM", source);
    TextOut console;
    assemble_to(4, {"P.ASM", "-l", "-D", "z7.isa"}, console);
    std::vector<std::optional<std::string>> files;
    files.reserve(kOutputs.size());
    for (const std::string& name : kOutputs) files.push_back(read_bytes(name));
    return files;
  }

  void remove_outputs() {
    for (const std::string& name : kOutputs) std::filesystem::remove(name);
  }
};

TEST_F(OutputRewrite, EveryOrderOfRunsLeavesTheBytesOfAFreshFolder) {
  const std::vector<std::string> programs = {long_program(), kShortProgram, kFailingProgram};
  std::vector<std::vector<std::optional<std::string>>> fresh;
  for (const std::string& p : programs) {
    remove_outputs();
    fresh.push_back(run(p));
  }
  ASSERT_FALSE(fresh[0][0]->empty());
  ASSERT_LT(fresh[1][0]->size() + fresh[1][1]->size(), fresh[0][0]->size() + fresh[0][1]->size());
  for (std::size_t before = 0; before < programs.size(); ++before) {
    for (std::size_t after = 0; after < programs.size(); ++after) {
      SCOPED_TRACE("program " + std::to_string(after) + " after program " + std::to_string(before));
      remove_outputs();
      run(programs[before]);
      std::vector<std::optional<std::string>> files = run(programs[after]);
      // A run that stops in pass 3 writes no output file: those of the earlier run stay.
      for (std::size_t i = 0; i < kOutputs.size(); ++i) {
        SCOPED_TRACE(kOutputs[i]);
        std::optional<std::string> expected = fresh[after][i];
        if (!expected) expected = fresh[before][i];
        EXPECT_EQ(files[i], expected);
      }
    }
  }
}

TEST_F(OutputRewrite, AWriterStoppedHalfWayLeavesWhatItWrote) {
  write_bytes("P.hex", std::string(100000, 'X'));
  LineList code_lines;
  code_lines.add_line("NOP", 1, "0000");
  code_lines.last()->code = "12G4";
  TextOut console;
  Reporter rep(console);
  write_hex("P.hex", code_lines, rep);
  EXPECT_EQ(rep.error_flag, 1);
  EXPECT_EQ(read_bytes("P.hex"), std::optional<std::string>(":1000000012G4"));
}

TEST_F(OutputRewrite, WritesAfterCloseStayInMemory) {
  write_bytes("F.txt", "old content that is longer");
  {
    OutputFile file(open_binary("F.txt", "w"));
    file.out() << "new\n";
    file.close();
    file.out() << "not written";
  }
  EXPECT_EQ(read_bytes("F.txt"), std::optional<std::string>("new\r\n"));
}

}  // namespace
}  // namespace z7
