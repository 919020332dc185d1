// The console program, run as a child process in a fresh working directory: usage text,
// an empty program, debug mode, a description or source that cannot be opened.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "empty_image.hpp"
#include "entry/driver.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using z7test::entries;
using z7test::kEmptyImage;
using z7test::read_bytes;
using Names = std::set<std::string>;

const char kUsage[] = "DIGITE (NOME.ASM) [{-l}{-L}]\r\n\r\n\r\n";
const char kEmptySet[] = "$INST\r\n$ENDINST\r\n";
const char kPassLines[] =
    "\tPRE PROCESSANDO...\r\n"
    "\tSUBSTITUINDO PSEUDO MEMORIA...\r\n"
    "\tSUBSTITUINDO LABELs...\r\n"
    "\tSUBSTITUINDO MEMORIA...\r\n"
    "\tSUBSTITUINDO CODIGO...\r\n";

std::string banner() {
  TextOut out;
  write_banner(out);
  return out.captured();
}

std::optional<std::string> bytes(const std::string& s) { return s; }

std::string shell_quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

struct CliRun {
  std::string out;  // standard output, byte for byte
  int status = -1;  // exit status, -1 when the program did not exit normally
};

CliRun run_cli(const std::vector<std::string>& args) {
  std::string command = shell_quote(Z7_CLI_PATH);
  for (const std::string& a : args) command += " " + shell_quote(a);
  CliRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "popen failed";
    return run;
  }
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) != 0;) run.out.append(buf, n);
  int raw = pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  return run;
}

class Cli : public z7test::TempDirTest {};

TEST_F(Cli, FewerThanThreeArgumentsPrintTheUsageText) {
  const std::vector<std::vector<std::string>> cases = {{}, {"PROG.ASM"}, {"PROG.ASM", "-D"}};
  // A run that stops at the usage text leaves the status file as it was.
  z7test::write_bytes("debug.inf", "previous");
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.size());
    CliRun run = run_cli(args);
    EXPECT_EQ(run.out, kUsage);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(entries(dir()), Names{"debug.inf"});
    EXPECT_EQ(read_bytes("debug.inf"), bytes("previous"));
  }
}

TEST_F(Cli, EmptyProgramWritesTheEmptyImage) {
  z7test::write_bytes("PROG.ASM", "");
  z7test::write_bytes("set.isa", kEmptySet);
  CliRun run = run_cli({"PROG.ASM", "-", "-", "set.isa"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, banner() + kPassLines + "\tMONTANDO ARQUIVO .HEX ...\r\n\tSUCESSO.\r\n\r\n");
  EXPECT_EQ(read_bytes("PROG.hex"), bytes(kEmptyImage));
  EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "set.isa", "PROG.hex"}));
}

TEST_F(Cli, DebugSwitchRunsSilentlyAndLeavesZero) {
  z7test::write_bytes("PROG.ASM", "");
  z7test::write_bytes("set.isa", kEmptySet);
  CliRun run = run_cli({"PROG.ASM", "-", "-D", "set.isa"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_bytes("debug.inf"), bytes("0"));
  EXPECT_EQ(read_bytes("PROG.hex"), bytes(kEmptyImage));
  // The symbol file is named after the source too.
  EXPECT_EQ(read_bytes("PROG.sym"), bytes("FIMINST\r\nFIMMEM"));
  EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "set.isa", "PROG.hex", "PROG.sym", "debug.inf"}));
}

// The description is opened with its failure reported into debug.inf in both modes; in
// debug mode the "0" of a successful load is never written.
TEST_F(Cli, UnreadableDescriptionIsReportedInTheStatusFile) {
  z7test::write_bytes("PROG.ASM", "");
  std::filesystem::create_directory("adir.isa");
  struct Case {
    const char* description;
    const char* debug_switch;
  };
  const std::vector<Case> cases = {{"missing.isa", "-"}, {"missing.isa", "-D"}, {"adir.isa", "-"}, {"adir.isa", "-D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.description) + " " + c.debug_switch);
    z7test::write_bytes("debug.inf", "0");
    CliRun run = run_cli({"PROG.ASM", "-", c.debug_switch, c.description});
    EXPECT_EQ(run.status, 1);
    const bool debug = std::string(c.debug_switch) == "-D";
    EXPECT_EQ(run.out, debug ? std::string() : banner());
    EXPECT_EQ(read_bytes("debug.inf"), bytes(std::string("ERRO NA ABERTURA DO ARQUIVO ") + c.description + "\r\n"));
    EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "adir.isa", "debug.inf"}));
  }
}

// The description is read before debug.inf is started, and a description file that is
// itself named debug.inf is an input that debug mode would write over: the run refuses,
// and since its report would go into that input, it writes nothing at all. (This test
// once showed the description read whole before debug mode wrote its "0" over it; it
// stays, expecting the refusal.)
TEST_F(Cli, DescriptionNamedDebugInfIsReadBeforeTheStatusFileStarts) {
  z7test::write_bytes("PROG.ASM", "        .CODE\nSTOP:   HLT\n        .ENDCODE\n");
  const std::string description = "$INST\r\nHLT - 0 0 0 1 1 0 F F F OP A B C OP A B C\r\n$ENDFLAGS\r\n$ENDINST\r\n";
  z7test::write_bytes("debug.inf", description);
  CliRun run = run_cli({"PROG.ASM", "-", "-D", "debug.inf"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_bytes("debug.inf"), description);
  EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "debug.inf"}));
}

TEST_F(Cli, UnreadableSourceIsReportedInTheFormOfTheMode) {
  z7test::write_bytes("set.isa", kEmptySet);
  std::filesystem::create_directory("adir.asm");
  for (const char* source : {"NOSUCH.ASM", "adir.asm"}) {
    SCOPED_TRACE(source);
    const std::string report = std::string("ERRO NA ABERTURA DO ARQUIVO ") + source;

    CliRun console_run = run_cli({source, "-l", "-", "set.isa"});
    EXPECT_EQ(console_run.status, 1);
    EXPECT_EQ(console_run.out, banner() + "\tPRE PROCESSANDO...\r\n" + report + "\r\n\r\n");
    EXPECT_EQ(entries(dir()), (Names{"set.isa", "adir.asm"}));

    CliRun debug_run = run_cli({source, "-l", "-D", "set.isa"});
    EXPECT_EQ(debug_run.status, 1);
    EXPECT_EQ(debug_run.out, "");
    EXPECT_EQ(read_bytes("debug.inf"), bytes(report + "\r\n"));
    EXPECT_EQ(entries(dir()), (Names{"set.isa", "adir.asm", "debug.inf"}));
    std::filesystem::remove("debug.inf");
  }
}

}  // namespace
}  // namespace z7
