// The console program t7tool as a child process: exit status of each kind of run, help and
// usage texts, the platform's line ends on both streams, one line per finding or error,
// files that cannot be opened, and the image (its own CR LF kept) written with -o or raw to
// standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "tool_test.hpp"

namespace {

using t7test::crlf;
using t7test::ProgramRun;
using t7test::run_t7tool;
using t7test::tool_lines;
using t7test::without_cr;
using z7test::read_bytes;
using z7test::write_bytes;

class Cli : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    write_bytes("z7.isa", t7test::bundled_isa());
    write_bytes("tabela.hex", read_bytes(t7test::project_file("examples/expected/tabela/tabela.hex")).value_or(""));
    write_bytes("tabela.asm", read_bytes(t7test::project_file("examples/tabela.asm")).value_or(""));
    write_bytes("broken.isa", "$INST\nnop - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C\n$ENDFLAGS\n$ENDINST\n");
  }
};

TEST_F(Cli, ExitStatusOfEachKindOfRun) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {{"check", "z7.isa"}, 0},
      {{"check", "broken.isa"}, 1},
      {{"check", "missing.isa"}, 1},
      {{"check"}, 2},
      {{"check", "z7.isa", "extra"}, 2},
      {{"disasm", "z7.isa", "tabela.hex"}, 0},
      {{"disasm", "z7.isa", "z7.isa"}, 1},
      {{"disasm", "z7.isa"}, 2},
      {{"image", "--format", "mif", "tabela.hex"}, 0},
      {{"image", "--format", "vhdl", "tabela.hex"}, 2},
      {{"image", "tabela.hex"}, 2},
      {{"image", "--format", "bin", "tabela.hex", "--fast"}, 2},
      {{"image", "--format", "bin"}, 2},
      {{"image", "--format", "bin", "missing.hex"}, 1},
      {{"explain", "z7.isa", "tabela.asm"}, 0},
      {{"explain", "z7.isa", "z7.isa"}, 1},
      {{"explain", "z7.isa"}, 2},
      {{}, 2},
      {{"assemble"}, 2},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--version", "check"}, 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(run_t7tool(c.args).status, c.status);
  }
}

TEST_F(Cli, HelpOfEachSubcommandGoesToStandardOutput) {
  for (const char* command : {"check", "disasm", "image", "explain"}) {
    SCOPED_TRACE(command);
    ProgramRun run = run_t7tool({command, "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(std::string("uso: t7tool ") + command + " ", 0), 0u) << run.out;
    EXPECT_EQ(run.out, tool_lines(without_cr(run.out)));
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(Cli, VersionIsTheProjectVersion) {
  ProgramRun run = run_t7tool({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, t7test::tool_lines(std::string("t7tool ") + Z7_VERSION + "\n"));
  EXPECT_EQ(run.err, "");
}

TEST_F(Cli, BadUsageNamesTheProblemAndTheUsage) {
  ProgramRun run = run_t7tool({"image", "--format", "vhdl", "tabela.hex"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, tool_lines("t7tool image: formato desconhecido: vhdl (logisim, mif, coe, readmemh ou bin)\n"
                                "uso: t7tool image --format FORMATO ARQUIVO.hex [-o SAIDA]\n"));
  ProgramRun none = run_t7tool({"frobnicate"});
  EXPECT_EQ(none.err.rfind(tool_lines("t7tool: comando desconhecido: frobnicate\nuso: t7tool COMANDO ARGUMENTOS\n"), 0),
            0u);
  EXPECT_EQ(none.err, tool_lines(without_cr(none.err)));
}

// An unknown command is a usage error that names the commands nearest to it, then gives the
// summary.
TEST_F(Cli, UnknownCommandNamesTheNearestCommands) {
  struct Case {
    const char* command;
    const char* first_line;
  };
  const std::vector<Case> cases = {
      {"lnit", "t7tool: comando desconhecido: lnit (talvez lint)\n"},
      {"chekc", "t7tool: comando desconhecido: chekc (talvez check)\n"},
      {"RUN", "t7tool: comando desconhecido: RUN (talvez run)\n"},
      {"gramar", "t7tool: comando desconhecido: gramar (talvez grammar)\n"},
      {"frobnicate", "t7tool: comando desconhecido: frobnicate\n"},
  };
  const std::string summary = run_t7tool({"--help"}).out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ProgramRun run = run_t7tool({c.command, "z7.isa"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, tool_lines(c.first_line) + summary);
  }
}

// The summary: each command's usage line as its help gives it, wrapped at 80 columns
// between arguments (one in brackets kept whole), and what the command does in its column,
// or under the usage when the usage reaches that column or takes more than one line.
TEST_F(Cli, SummaryListsEachCommandsUsageAndWhatItDoes) {
  ProgramRun run = run_t7tool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            tool_lines("uso: t7tool COMANDO ARGUMENTOS\n"
                       "  check DESCRICAO                 verifica um arquivo de descricao do conjunto de instrucoes\n"
                       "  disasm DESCRICAO ARQUIVO.hex    desmonta uma imagem HEX\n"
                       "  image --format FORMATO ARQUIVO.hex [-o SAIDA]\n"
                       "                                  grava a imagem de 128 palavras para FPGA e simuladores\n"
                       "  explain DESCRICAO FONTE         monta o fonte e explica cada palavra de codigo\n"
                       "  grammar DESCRICAO --format textmate|vim [--nome NOME] [-o SAIDA]\n"
                       "                                  grava o realce de sintaxe para editores\n"
                       "  vectors DESCRICAO [-o PASTA]    grava vetores de teste do decodificador de cada instrucao\n"
                       "  lint DESCRICAO FONTE [--json] [--breve] [--uma-linha] [--cor QUANDO]\n"
                       "       [--ignora AVISO[,AVISO...]]\n"
                       "                                  aponta todos os erros do fonte e as armadilhas\n"
                       "  run DESCRICAO FONTE [--passos N] [--entrada P:V[,V...]]\n"
                       "      [--memoria NOME=V[,V...]] [--registrador R=V] [--imagem] [--traco]\n"
                       "      [--json]\n"
                       "                                  executa o programa com o efeito de cada instrucao\n"
                       "  corrige EXERCICIO PASTA [-o SAIDA] [--formato texto|csv|json|gradescope]\n"
                       "          [--feedback PASTA] [--semelhantes] [--base FONTE] [--tarefas N]\n"
                       "                                  corrige as entregas de uma turma com os testes do exercicio\n"
                       "\"t7tool COMANDO --help\" mostra a ajuda de um comando, \"t7tool --version\" a versao.\n"
                       "Saida: 0 sucesso, 1 achados ou erros, 2 uso errado.\n"));
  EXPECT_EQ(run.err, "");
}

// image and grammar read --format and -o in any order around their input; each mistake in
// them is named on the first line of standard error, with status 2.
TEST_F(Cli, FormatAndOutputOptionsOfImageAndGrammar) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{"image", "tabela.hex", "--format"},            "t7tool image: --format sem valor\n"},
      {{"image", "--format", "bin", "tabela.hex", "-o"}, "t7tool image: -o sem valor\n"},
      {{"image", "-x", "--format", "bin", "tabela.hex"}, "t7tool image: opcao desconhecida: -x\n"},
      {{"image", "tabela.hex", "-o", "out.bin"},         "t7tool image: falta --format\n"},
      {{"image", "--format", "bin", "a.hex", "b.hex"},   "t7tool image: e preciso um arquivo HEX\n"},
      {{"grammar", "z7.isa", "--format"},              "t7tool grammar: --format sem valor\n"},
      {{"grammar", "z7.isa", "--format", "vim", "-o"}, "t7tool grammar: -o sem valor\n"},
      {{"grammar", "--fast", "z7.isa"},                "t7tool grammar: opcao desconhecida: --fast\n"},
      {{"grammar", "z7.isa"},                          "t7tool grammar: falta --format\n"},
      {{"grammar", "z7.isa", "--format", "emacs"},     "t7tool grammar: formato desconhecido: emacs (textmate ou vim)\n"},
      {{"grammar", "--format", "vim"},                 "t7tool grammar: e preciso um arquivo de descricao\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ProgramRun run = run_t7tool(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(tool_lines(c.first_line), 0), 0u) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists("out.bin"));
}

// Every command reads its options through the one parser: an option it does not take is
// a usage error, and after "--" every argument is a file, even one that looks like an
// option.
TEST_F(Cli, EveryCommandTakesOnlyItsOptionsAndFilesAfterTwoDashes) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err_first_line;
  };
  write_bytes("-z7.isa", t7test::bundled_isa());
  // clang-format off
  const std::vector<Case> cases = {
      {{"check", "-x"},                          2, "", "t7tool check: opcao desconhecida: -x\n"},
      {{"disasm", "z7.isa", "tabela.hex", "-o"}, 2, "", "t7tool disasm: opcao desconhecida: -o\n"},
      {{"explain", "--json", "z7.isa", "tabela.asm"}, 2, "", "t7tool explain: opcao desconhecida: --json\n"},
      {{"vectors", "z7.isa", "-o"},              2, "", "t7tool vectors: -o sem valor\n"},
      {{"lint", "z7.isa", "tabela.asm", "--format", "vim"}, 2, "", "t7tool lint: opcao desconhecida: --format\n"},
      {{"check", "--", "-z7.isa"},               0, "", ""},
      {{"check", "--", "--help"},                1, "", "--help: erro: nao foi possivel abrir o arquivo\n"},
      {{"image", "--format", "bin", "--", "-o"}, 1, "", "-o: erro: nao foi possivel abrir o arquivo\n"},
      // A lone "-" is a file's name, not an option.
      {{"check", "-"},                           1, "", "-: erro: nao foi possivel abrir o arquivo\n"},
      // An option given twice takes its last value.
      {{"image", "--format", "vhdl", "--format", "bin", "tabela.hex", "-o", "rom.bin"}, 0, "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ProgramRun run = run_t7tool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), tool_lines(c.err_first_line)) << run.err;
  }
}

TEST_F(Cli, FindingsAndErrorsAreOneLineEach) {
  ProgramRun check = run_t7tool({"check", "broken.isa"});
  EXPECT_EQ(check.out,
            tool_lines("broken.isa:2: aviso: o mnemonico \"nop\" tem letras minusculas e nunca e encontrado: o fonte "
                       "passa a maiusculas\n"));
  EXPECT_EQ(check.err, "");

  ProgramRun missing = run_t7tool({"disasm", "z7.isa", "missing.hex"});
  EXPECT_EQ(missing.err, tool_lines("missing.hex: erro: nao foi possivel abrir o arquivo\n"));
  EXPECT_EQ(missing.out, "");
  // A file that opens and does not read (/proc/self/mem gives EIO) is told apart.
  ProgramRun unread = run_t7tool({"check", "/proc/self/mem"});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err, tool_lines("/proc/self/mem: erro: nao foi possivel ler o arquivo\n"));
  EXPECT_EQ(unread.out, "");

  ProgramRun bad = run_t7tool({"disasm", "z7.isa", "z7.isa"});
  EXPECT_EQ(bad.err.rfind(tool_lines("z7.isa:1: erro: a linha nao comeca com \":\", como todo registro\n"), 0), 0u)
      << bad.err;
  EXPECT_EQ(bad.err, tool_lines(without_cr(bad.err)));
  EXPECT_EQ(bad.out, "");

  write_bytes("wrong.asm", "  JMPD NOWHERE\n");
  ProgramRun explain = run_t7tool({"explain", "z7.isa", "wrong.asm"});
  EXPECT_EQ(explain.err, tool_lines("wrong.asm:1: erro: Label nao declarado. (NOWHERE)\n"));
  EXPECT_EQ(explain.out, "");
  // Like every run of the tool, it leaves no file behind (no debug.inf, no .hex).
  EXPECT_EQ(z7test::entries(dir()),
            (std::set<std::string>{"z7.isa", "tabela.hex", "tabela.asm", "broken.isa", "wrong.asm"}));
}

// run_tool tells its callers (the playground's entry points) which runs ended on an input
// that did not open or read, whatever the command made of it.
TEST_F(Cli, RunToolSaysWhenAnInputDidNotRead) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool unread;
  };
  const std::vector<Case> cases = {
      {{"check", "z7.isa"}, 0, false},
      {{"check", "missing.isa"}, 1, true},
      {{"explain", "z7.isa", "missing.asm"}, 1, true},
      {{"lint", "z7.isa", "missing.asm"}, 1, true},
      {{"lint", "z7.isa", "/proc/self/mem"}, 1, true},
      {{"image", "--format", "bin", "missing.hex"}, 1, true},
      {{"image", "--format", "bin", "z7.isa"}, 1, false},
      {{"image", "--format", "vhdl", "missing.hex"}, 2, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const z7::tool::ToolRun run = z7::tool::run_tool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.unread_input, c.unread);
  }
}

// The "bin" image of a HEX file, as t7tool prints it.
std::string raw_image_of(const std::string& hex) { return run_t7tool({"image", "--format", "bin", hex}).out; }

TEST_F(Cli, ImageGoesToTheOutputFileOrRawToStandardOutput) {
  // Bytes 0A and 0D in the image reach standard output as they are.
  write_bytes("nl.hex", ":020000000A0DE7\r\n:00000001FF\r\n");
  ProgramRun raw = run_t7tool({"image", "--format", "bin", "nl.hex"});
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.out, std::string("\x0A\x0D", 2) + std::string(254, '\0'));

  ProgramRun to_file = run_t7tool({"image", "-o", "rom.txt", "--format", "readmemh", "tabela.hex"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  std::string rom = read_bytes("rom.txt").value_or("");
  EXPECT_EQ(rom.substr(0, 18), crlf("210F\n3100\n2200\n"));
  EXPECT_EQ(rom.size(), 128u * 6);

  // Written over a longer file, the output holds only its own bytes.
  write_bytes("long.txt", std::string(5000, 'x'));
  EXPECT_EQ(run_t7tool({"image", "--format", "bin", "tabela.hex", "-o", "long.txt"}).status, 0);
  EXPECT_EQ(read_bytes("long.txt"), raw_image_of("tabela.hex"));
  write_bytes("long.vim", std::string(100000, 'x'));
  EXPECT_EQ(run_t7tool({"grammar", "z7.isa", "--format", "vim", "-o", "long.vim"}).status, 0);
  EXPECT_EQ(read_bytes("long.vim"), run_t7tool({"grammar", "z7.isa", "--format", "vim"}).out);

  std::filesystem::create_directory("adir");
  ProgramRun unwritable = run_t7tool({"image", "--format", "coe", "tabela.hex", "-o", "adir"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, tool_lines("adir: erro: nao foi possivel gravar o arquivo\n"));
}

// The text formats of the images keep their CR LF on standard output as in a file; the
// tool's own text around them (the disassembly of the same image) has the platform's.
TEST_F(Cli, ImagesKeepTheirLineEndsWhereTextTakesThePlatforms) {
  for (const char* format : {"logisim", "mif", "coe", "readmemh"}) {
    SCOPED_TRACE(format);
    ProgramRun out = run_t7tool({"image", "--format", format, "tabela.hex"});
    ProgramRun file = run_t7tool({"image", "--format", format, "tabela.hex", "-o", std::string("rom.") + format});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(out.out, crlf(without_cr(out.out)));
    EXPECT_EQ(read_bytes(std::string("rom.") + format), out.out);
  }
  ProgramRun dis = run_t7tool({"disasm", "z7.isa", "tabela.hex"});
  EXPECT_NE(dis.out.find('\n'), std::string::npos);
  EXPECT_EQ(dis.out, tool_lines(without_cr(dis.out)));
}

TEST_F(Cli, ImageWrittenOverALongerFileLeavesOnlyWhatItWrote) {
  for (const char* format : {"bin", "logisim", "mif", "coe", "readmemh"}) {
    SCOPED_TRACE(format);
    ProgramRun raw = run_t7tool({"image", "--format", format, "tabela.hex"});
    ASSERT_EQ(raw.status, 0);
    write_bytes("old.rom", std::string(100000, 'x'));
    ProgramRun over = run_t7tool({"image", "--format", format, "tabela.hex", "-o", "old.rom"});
    EXPECT_EQ(over.status, 0);
    EXPECT_EQ(read_bytes("old.rom").value_or(""), raw.out);
  }
}

// -o never names the input: by its name, another spelling, a hard link or a symbolic link.
TEST_F(Cli, ImageRefusesToWriteOverItsInput) {
  const std::optional<std::string> hex = read_bytes("tabela.hex");
  std::filesystem::create_hard_link("tabela.hex", "hard.hex");
  std::filesystem::create_symlink("tabela.hex", "soft.hex");
  for (const char* output : {"tabela.hex", "./tabela.hex", "hard.hex", "soft.hex"}) {
    SCOPED_TRACE(output);
    ProgramRun run = run_t7tool({"image", "--format", "bin", "tabela.hex", "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, t7test::tool_lines(std::string(output) + ": erro: arquivo de saida igual ao de entrada\n"));
    EXPECT_EQ(read_bytes("tabela.hex"), hex);
  }
}

}  // namespace
