// The console program, run as a child process in a fresh working directory: usage text,
// an empty program, debug mode, a description or source that cannot be opened, and what
// goes to standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
const char kUsageLine[] =
    "uso: z7ari FONTE.ASM LISTAGEM DEPURACAO DESCRICAO (LISTAGEM: -l ou -L grava a listagem NOME.txt; "
    "DEPURACAO: -D grava NOME.sym e debug.inf e nada escreve na tela; outro texto, como -, desliga a chave)\r\n";
const char kNoDescription[] = "z7ari: falta o quarto argumento, o arquivo de descricao\r\n";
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
  std::string err;  // standard error, byte for byte
  int status = -1;  // exit status, -1 when the program did not exit normally
};

// Standard error goes to a file outside the working directory, which the tests list.
CliRun run_cli(const std::vector<std::string>& args) {
  std::string err_path = (std::filesystem::temp_directory_path() / "z7cli-err-XXXXXX").string();
  const int err_fd = mkstemp(err_path.data());
  if (err_fd < 0) {
    ADD_FAILURE() << "mkstemp failed";
    return CliRun{};
  }
  close(err_fd);
  std::string command = shell_quote(Z7_CLI_PATH);
  for (const std::string& a : args) command += " " + shell_quote(a);
  command += " 2>" + shell_quote(err_path);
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
  run.err = read_bytes(err_path).value_or("");
  std::filesystem::remove(err_path);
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
    EXPECT_EQ(run.err, kUsageLine);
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
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_bytes("PROG.hex"), bytes(kEmptyImage));
  EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "set.isa", "PROG.hex"}));
}

TEST_F(Cli, DebugSwitchRunsSilentlyAndLeavesZero) {
  z7test::write_bytes("PROG.ASM", "");
  z7test::write_bytes("set.isa", kEmptySet);
  CliRun run = run_cli({"PROG.ASM", "-", "-D", "set.isa"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_bytes("debug.inf"), bytes("0"));
  EXPECT_EQ(read_bytes("PROG.hex"), bytes(kEmptyImage));
  // The symbol file is named after the source too.
  EXPECT_EQ(read_bytes("PROG.sym"), bytes("FIMINST\r\nFIMMEM"));
  EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "set.isa", "PROG.hex", "PROG.sym", "debug.inf"}));
}

// The description is opened with its failure reported into debug.inf in both modes; in
// debug mode the "0" of a successful load is never written. Outside debug mode the report
// goes to standard error too, as debug.inf holds it.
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
    const std::string report = std::string("ERRO NA ABERTURA DO ARQUIVO ") + c.description + "\r\n";
    EXPECT_EQ(read_bytes("debug.inf"), bytes(report));
    EXPECT_EQ(run.err, debug ? std::string() : report);
    EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "adir.isa", "debug.inf"}));
  }
}

// A description name that is empty (three arguments, or an empty fourth one) is named as
// the missing argument on standard error; in debug mode standard error stays empty.
TEST_F(Cli, MissingDescriptionIsNamedOnStandardError) {
  z7test::write_bytes("PROG.ASM", "");
  struct Case {
    std::vector<std::string> args;
    bool debug;
  };
  const std::vector<Case> cases = {
      {{"PROG.ASM", "-l", "-D"}, false}, {{"PROG.ASM", "-", "-"}, false},     {{"PROG.ASM", "-l", "-", ""}, false},
      {{"PROG.ASM", "-D", "-"}, true},   {{"PROG.ASM", "-", "-D", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    std::filesystem::remove("debug.inf");
    CliRun run = run_cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.debug ? std::string() : banner());
    EXPECT_EQ(read_bytes("debug.inf"), bytes("ERRO NA ABERTURA DO ARQUIVO \r\n"));
    EXPECT_EQ(run.err, c.debug ? std::string() : std::string("ERRO NA ABERTURA DO ARQUIVO \r\n") + kNoDescription);
    EXPECT_EQ(entries(dir()), (Names{"PROG.ASM", "debug.inf"}));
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
    EXPECT_EQ(console_run.err, "");
    EXPECT_EQ(entries(dir()), (Names{"set.isa", "adir.asm"}));

    CliRun debug_run = run_cli({source, "-l", "-D", "set.isa"});
    EXPECT_EQ(debug_run.status, 1);
    EXPECT_EQ(debug_run.out, "");
    EXPECT_EQ(debug_run.err, "");
    EXPECT_EQ(read_bytes("debug.inf"), bytes(report + "\r\n"));
    EXPECT_EQ(entries(dir()), (Names{"set.isa", "adir.asm", "debug.inf"}));
    std::filesystem::remove("debug.inf");
  }
}

}  // namespace
}  // namespace z7
