// t7tool run on whole programs: the three examples, a program that stores into its own
// code, each of the five stops, --imagem against the default on a program the image
// shifts, the trace (and the source lines it echoes), lint's findings when the source has
// an erro, the usage errors, and the assembler's bytes with and without the effect lines
// of the bundled set.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sim_support.hpp"
#include "tool/charset.hpp"
#include "tool/run.hpp"

namespace {

using simtest::json_registers;
using simtest::json_value;
using t7test::project_file;
using t7test::tool_lines;
using z7test::read_bytes;
using z7test::write_bytes;

class Run : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    write_bytes("z7.isa", t7test::bundled_isa());
  }
  z7::tool::ToolRun run_source(const std::string& source, std::vector<std::string> more = {}) {
    write_bytes("prog.asm", source);
    std::vector<std::string> args = {"z7.isa", "prog.asm"};
    args.insert(args.end(), more.begin(), more.end());
    return simtest::run(args);
  }
};

std::string example(const std::string& name) { return read_bytes(project_file("examples/" + name)).value_or(""); }

TEST_F(Run, TheExamplesDoWhatTheirCommentsSay) {
  struct Case {
    const char* name;
    const char* json;
  };
  const std::vector<Case> cases = {
      {"tabela.asm",
       "{\"parou\": \"hlt\", \"passos\": 31, \"pc\": \"000D\", \"registradores\": [\"0000\", \"0013\", \"0032\", "
       "\"0000\", \"FFFE\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", "
       "\"0000\", \"0000\"], \"flags\": {\"Z\": 1, \"N\": 0, \"C\": 0, \"V\": 0}, \"sp\": \"0000\", \"saidas\": "
       "[{\"passo\": 30, \"porta\": 1, \"valor\": \"0032\"}], \"memoria\": {}}\n"},
      {"multiplica.asm",
       "{\"parou\": \"hlt\", \"passos\": 43, \"pc\": \"0013\", \"registradores\": [\"0000\", \"012C\", \"0007\", "
       "\"0834\", \"0000\", \"0000\", \"0000\", \"0016\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", "
       "\"0000\", \"0000\"], \"flags\": {\"Z\": 1, \"N\": 0, \"C\": 0, \"V\": 0}, \"sp\": \"0000\", \"saidas\": "
       "[{\"passo\": 42, \"porta\": 2, \"valor\": \"0834\"}], \"memoria\": {\"0016\": \"0834\", \"FFFE\": \"0007\", "
       "\"FFFF\": \"000F\"}}\n"},
      {"maximo.asm",
       "{\"parou\": \"hlt\", \"passos\": 59, \"pc\": \"0013\", \"registradores\": [\"0000\", \"0026\", \"0000\", "
       "\"0000\", \"0000\", \"FFFB\", \"0002\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", \"0000\", "
       "\"0000\", \"0000\"], \"flags\": {\"Z\": 1, \"N\": 0, \"C\": 0, \"V\": 0}, \"sp\": \"0000\", \"saidas\": "
       "[{\"passo\": 57, \"porta\": 1, \"valor\": \"FFFB\"}, {\"passo\": 58, \"porta\": 2, \"valor\": \"0002\"}], "
       "\"memoria\": {}}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const z7::tool::ToolRun r = run_source(example(c.name), {"--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tool_lines(c.json));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Run, TheTextReportOfAnExample) {
  const z7::tool::ToolRun r = run_source(example("multiplica.asm"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, tool_lines("porta 2: 0834 (2100)\n"
                              "parou: hlt, em 0013 (linha 25)\n"
                              "passos: 43\n"
                              "PC: 0013  SP: 0000\n"
                              "R0: 0000   R1: 012C   R2: 0007   R3: 0834\n"
                              "R4: 0000   R5: 0000   R6: 0000   R7: 0016\n"
                              "R8: 0000   R9: 0000   R10: 0000  R11: 0000\n"
                              "R12: 0000  R13: 0000  R14: 0000  R15: 0000\n"
                              "flags: Z=1 N=0 C=0 V=0\n"
                              "memoria alterada:\n"
                              "  0016: 0000 -> 0834\n"
                              "  FFFE: 0000 -> 0007\n"
                              "  FFFF: 0000 -> 000F\n"));
  const z7::tool::ToolRun m = run_source(example("maximo.asm"));
  EXPECT_EQ(m.out.substr(0, m.out.find("parou")),
            tool_lines("porta 1: FFFB (65531, com sinal -5)\nporta 2: 0002 (2)\n"));
}

// Each output as the text report shows it: the word, its value, and for a word with bit 15
// set its value with sign.
TEST_F(Run, EachOutputWithItsValues) {
  struct Case {
    std::uint16_t word;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {0x0000, "0000 (0)"},
      {0x7FFF, "7FFF (32767)"},
      {0x8000, "8000 (32768, com sinal -32768)"},
      {0xFFFF, "FFFF (65535, com sinal -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const z7::tool::ToolRun r = run_source(simtest::program({{1, c.word}}, "        OUT R1, #4\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("parou")), tool_lines(std::string("porta 4: ") + c.shown + "\n"));
  }
}

// With --json the whole output is one JSON document, lint's avisos in it.
TEST_F(Run, JsonIsOneDocumentWithLintsAvisos) {
  const std::string source =
      "        .CODE\n"
      "        JMPD NEXT\n"
      "        .ORG #10H\n"
      "NEXT:   HLT\n"
      "        .ENDCODE\n";
  const z7::tool::ToolRun r = run_source(source, {"--json", "--traco"});
  EXPECT_EQ(r.status, 0);
  write_bytes("out.json", r.out);
  const t7test::ProgramRun parsed =
      t7test::run_program("python3", {"-c",
                                      "import json, sys\n"
                                      "d = json.loads(open(sys.argv[1], encoding='utf-8', errors='strict').read())\n"
                                      "print(d['parou'], [a['id'] for a in d['avisos']], len(d['traco']))",
                                      "out.json"});
  if (parsed.status == -1 || parsed.err.find("No such file") != std::string::npos) GTEST_SKIP() << "no python3";
  EXPECT_EQ(parsed.status, 0) << parsed.err << r.out;
  EXPECT_EQ(parsed.out, "hlt ['fora-de-posicao'] 2\n");
}

TEST_F(Run, CodeThatStoresIntoItselfRunsTheNewWords) {
  // The loop runs ADDI R3, #1 once, then writes ADDI R3, #2 (4302) over it and runs it
  // again: a step decoded before is decoded again after its word changes. Then it writes
  // HLT over the word after the store, which stops it there.
  const std::string source =
      "        .CODE\n"
      "        LDL  R1, #AGAIN\n"
      "        LDH  R1, #AGAIN\n"
      "        LDL  R2, #02H\n"
      "        LDH  R2, #43H\n"
      "        LDL  R4, #2\n"
      "        LDH  R4, #0\n"
      "AGAIN:  ADDI R3, #1\n"
      "        ST   R2, R1\n"
      "        SUBI R4, #1\n"
      "        JZD  DONE\n"
      "        JMPD AGAIN\n"
      "DONE:   LDL  R2, #0FFH\n"
      "        LDH  R2, #0FH\n"
      "        LDL  R1, #STOP\n"
      "        LDH  R1, #STOP\n"
      "        ST   R2, R1\n"
      "STOP:   ADDI R3, #8\n"
      "        ADDI R3, #8\n"
      "        HLT\n"
      "        .ENDCODE\n";
  const z7::tool::ToolRun r = run_source(source, {"--json"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(json_value(r.out, "parou"), "\"hlt\"");
  EXPECT_EQ(json_value(r.out, "pc"), "\"0010\"");
  const std::vector<std::string> regs = json_registers(r.out);
  ASSERT_EQ(regs.size(), 16u);
  EXPECT_EQ(regs[3], "0003");  // 1 + 2, and the 8 never added
  EXPECT_EQ(json_value(r.out, "memoria"), "{\"0006\": \"4302\", \"0010\": \"0FFF\"}");
}

// The line of the text report that says why the run stopped.
std::string stop_line(const std::string& out) {
  const std::size_t at = out.find("parou: ");
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

// Each way a run ends: its exit status, its "parou", PC and steps in --json with the
// "motivo" it has always had, and the sentence of the text form.
TEST_F(Run, EachStop) {
  // An instruction without an effect line: the bundled set without ADD's.
  std::string isa = t7test::bundled_isa();
  const std::string add_effect = "efeito: R[RD] = R[RD] + R[RS]   flags Z N C V\n";
  ASSERT_NE(isa.find(add_effect), std::string::npos);
  isa.erase(isa.find(add_effect), add_effect.size());
  write_bytes("sem-add.isa", isa);
  // A set where the word 0000 is no instruction.
  write_bytes("nop1.isa",
              "$INST\nHLT - 0 0 0 1 1 0 F F F OP A B C OP A B C\nefeito: halt\n$ENDFLAGS\n"
              "NOP - 0 0 0 1 1 1 0 0 0 OP A B C OP A B C\nefeito: // nada\n$ENDFLAGS\n$ENDINST\n");
  std::istringstream lines(t7test::bundled_isa());
  std::string line;
  int add_line = 0;
  int word_line = 0;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (line.rfind("ADD ", 0) == 0) add_line = n;
    if (line.rfind("WORD ", 0) == 0) word_line = n;
  }

  const std::string loop = "        .CODE\nLOOP:   ADDI R1, #1\n        JMPD LOOP\n        .ENDCODE\n";
  const std::string input = "        .CODE\n        IN R1, #3\n        IN R2, #3\n        HLT\n        .ENDCODE\n";
  // 0001 is no instruction but WORD, which stands for data.
  const std::string data = "        .CODE\n        NOP\n        WORD #0001H\n        .ENDCODE\n";
  const std::string into_table =
      "        .CODE\n        LDL R1, #5\n        OUT R1, #1\n        .ENDCODE\n"
      "        .DATA\nTABELA: DB #7, #8\n        .ENDDATA\n";
  const std::string into_written =
      "        .CODE\n        LDL R1, #20H\n        LDL R2, #1\n        ST R2, R1\n"
      "        JMP R1\n        HLT\n        .ENDCODE\n";
  const std::string nops = "        .CODE\n        NOP\n        NOP\n        .ENDCODE\n";
  const std::string out_of_image =
      "        .CODE\n        LDL R1, #90H\n        JMP R1\n        HLT\n        .ENDCODE\n";
  struct Case {
    std::string name;
    std::string isa;
    std::string source;
    std::vector<std::string> args;
    int status;
    std::string stop;
    std::string pc;
    std::string steps;
    std::string reason;    // --json's "motivo"
    std::string sentence;  // the text's "parou:" line
  };
  const std::vector<Case> cases = {
      {"hlt", "z7.isa", example("tabela.asm"), {}, 0, "hlt", "000D", "31", "", "parou: hlt, em 000D (linha 16)"},
      {"passos",
       "z7.isa",
       loop,
       {"--passos", "5"},
       4,
       "passos",
       "0001",
       "5",
       "o limite de 5 passos; a proxima instrucao e a de 0001 (linha 3)",
       "parou: passos, o limite de 5 passos, no laco das linhas 2 e 3; a proxima instrucao e a de 0001 (linha 3)"},
      {"passos 0",
       "z7.isa",
       loop,
       {"--passos", "0"},
       4,
       "passos",
       "0000",
       "0",
       "",
       "parou: passos, o limite de 0 passos; a proxima instrucao e a de 0000 (linha 2)"},
      {"passos by default", "z7.isa", loop, {}, 4, "passos", "0000", "1000000", "", ""},
      {"passos in the inner loop",
       "z7.isa",
       example("multiplica.asm"),
       {"--passos", "30"},
       4,
       "passos",
       "0005",
       "30",
       "",
       "parou: passos, o limite de 30 passos, no laco das linhas 10 a 13; a proxima instrucao e a de 0005 (linha 11)"},
      {"entrada",
       "z7.isa",
       input,
       {"--entrada", "3:7"},
       5,
       "entrada",
       "0001",
       "1",
       "IN em 0001 (linha 3) sem entrada na porta 3 (--entrada 3:V,...)",
       "parou: entrada, o IN em 0001 (linha 3) le a porta 3, e a palavra dada a ela ja foi lida: de mais com "
       "--entrada 3:V,V,..."},
      {"entrada not given",
       "z7.isa",
       input,
       {},
       5,
       "entrada",
       "0000",
       "0",
       "",
       "parou: entrada, o IN em 0000 (linha 2) le a porta 3, que nao tem entrada: de as palavras com --entrada "
       "3:V,V,..."},
      {"entrada given", "z7.isa", input, {"--entrada", "3:7,8"}, 0, "hlt", "0002", "3", "", ""},
      {"invalida",
       "z7.isa",
       data,
       {},
       6,
       "invalida",
       "0001",
       "1",
       "a palavra 0001 em 0001 (linha 3) e um dado: so WORD (linha " + std::to_string(word_line) +
           " da descricao) a da",
       "parou: invalida, depois de 1 passo a execucao passou da ultima instrucao (linha 2) e chegou a 0001, no dado "
       "da linha 3 (WORD): a palavra 0001 nao e instrucao (falta um HLT, ou um salto, no fim?)"},
      {"invalida in a table",
       "z7.isa",
       into_table,
       {},
       6,
       "invalida",
       "0002",
       "2",
       "",
       "parou: invalida, depois de 2 passos a execucao passou da ultima instrucao (linha 3) e chegou a 0002, no dado "
       "TABELA (linha 6): a palavra 0007 nao e instrucao (falta um HLT, ou um salto, no fim?)"},
      {"invalida in a word written",
       "z7.isa",
       into_written,
       {},
       6,
       "invalida",
       "0020",
       "4",
       "",
       "parou: invalida, depois de 4 passos a execucao chegou a 0020, depois da ultima instrucao (linha 6), numa "
       "palavra que o programa escreveu: a palavra 0001 nao e instrucao"},
      {"invalida in memory never written",
       "nop1.isa",
       nops,
       {},
       6,
       "invalida",
       "0002",
       "2",
       "a palavra 0000 em 0002 nao e nenhuma instrucao",
       "parou: invalida, depois de 2 passos a execucao passou da ultima instrucao (linha 3) e chegou a 0002, na "
       "memoria que o programa nunca escreveu: a palavra 0000 nao e instrucao (falta um HLT, ou um salto, no fim?)"},
      {"sem-efeito",
       "sem-add.isa",
       example("tabela.asm"),
       {},
       7,
       "sem-efeito",
       "0007",
       "7",
       "ADD (linha " + std::to_string(add_line) + " da descricao) em 0007 (linha 10) nao tem linha de efeito",
       "parou: sem-efeito, ADD em 0007 (linha 10) nao tem linha de efeito na descricao (ADD esta na linha " +
           std::to_string(add_line) + " dela): o simulador nao sabe o que ela faz"},
      {"fim-da-imagem",
       "z7.isa",
       into_table,
       {"--imagem"},
       8,
       "fim-da-imagem",
       "0080",
       "128",
       "a execucao saiu da imagem de 128 palavras em 0080",
       "parou: fim-da-imagem, depois de 128 passos a execucao chegou ao fim da imagem (0080): a placa so tem as 128 "
       "palavras de 0000 a 007F, e as que seguem a ultima instrucao (linha 3) valem 0000 (falta um HLT, ou um salto, "
       "no fim?)"},
      {"fim-da-imagem by a jump",
       "z7.isa",
       out_of_image,
       {"--imagem"},
       8,
       "fim-da-imagem",
       "0090",
       "2",
       "",
       "parou: fim-da-imagem, depois de 2 passos a execucao saltou para 0090, fora da imagem: a placa so tem as 128 "
       "palavras de 0000 a 007F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes("prog.asm", c.source);
    std::vector<std::string> args = {c.isa, "prog.asm", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const z7::tool::ToolRun r = simtest::run(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(z7::tool::run_status(c.stop), c.status);
    EXPECT_EQ(json_value(r.out, "parou"), "\"" + c.stop + "\"") << r.out;
    EXPECT_EQ(json_value(r.out, "pc"), "\"" + c.pc + "\"");
    EXPECT_EQ(json_value(r.out, "passos"), c.steps);
    if (!c.reason.empty()) {
      EXPECT_EQ(json_value(r.out, "motivo"), "\"" + c.reason + "\"");
    }
    args.erase(args.begin() + 2);
    const z7::tool::ToolRun text = simtest::run(args);
    EXPECT_EQ(text.status, c.status);
    if (!c.sentence.empty()) {
      EXPECT_EQ(stop_line(text.out), c.sentence) << text.out;
    }
  }
}

// A source that does not assemble: lint's findings, status 3, and with --json one object
// whose "parou" says so, the findings in it.
TEST_F(Run, ASourceThatDoesNotAssembleStopsBeforeTheRun) {
  const std::string source = "        .CODE\nLACO:   WORD LACO\n        JMPD NOWHERE\n        HLT\n        .ENDCODE\n";
  const z7::tool::ToolRun text = run_source(source);
  EXPECT_EQ(text.status, 3);
  EXPECT_EQ(text.out, z7::tool::run_tool({"lint", "z7.isa", "prog.asm"}).out);
  const z7::tool::ToolRun json = run_source(source, {"--json"});
  EXPECT_EQ(json.status, 3);
  write_bytes("out.json", json.out);
  const t7test::ProgramRun parsed = t7test::run_program(
      "python3", {"-c",
                  "import json, sys\n"
                  "d = json.loads(open(sys.argv[1]).read())\n"
                  "print(sorted(d), [e['code'] for e in d['erros']], [a['id'] for a in d['avisos']])",
                  "out.json"});
  if (parsed.status == -1 || parsed.err.find("No such file") != std::string::npos) GTEST_SKIP() << "no python3";
  EXPECT_EQ(parsed.status, 0) << parsed.err << json.out;
  EXPECT_EQ(parsed.out, "['avisos', 'erros', 'parou'] [112] ['valor-de-rotulo']\n");
  EXPECT_EQ(json_value(json.out, "parou"), "\"montagem\"");
}

TEST_F(Run, ImageLoadsOnlyWhatTheHexHolds) {
  // The .ORG moves OUT and HLT to 0010, but the image takes the code lines in order: on
  // the board OUT is word 2, and the jump lands on the zero words at 0010, which run on to
  // the end of the image.
  const std::string source =
      "        .CODE\n"
      "        LDL  R1, #5\n"
      "        JMPD NEXT\n"
      "        .ORG #10H\n"
      "NEXT:   OUT  R1, #1\n"
      "        HLT\n"
      "        .ENDCODE\n";
  const z7::tool::ToolRun at_addresses = run_source(source, {"--json"});
  EXPECT_EQ(at_addresses.status, 0);
  EXPECT_EQ(json_value(at_addresses.out, "saidas"), "[{\"passo\": 3, \"porta\": 1, \"valor\": \"0005\"}]");
  EXPECT_NE(json_value(at_addresses.out, "avisos").find("\"id\": \"fora-de-posicao\""), std::string::npos)
      << at_addresses.out;

  const z7::tool::ToolRun board = run_source(source, {"--json", "--imagem", "--passos", "1000"});
  EXPECT_EQ(board.status, 8);
  EXPECT_EQ(json_value(board.out, "parou"), "\"fim-da-imagem\"");
  EXPECT_EQ(json_value(board.out, "passos"), "114");  // the two words, then 0010 to 007F
  EXPECT_EQ(json_value(board.out, "saidas"), "[]");

  // The DB words are not in the image either, which an aviso says before the run; memory
  // past the image is still read and written.
  const std::string data =
      "        .CODE\n        LDL R1, #W\n        LDH R1, #W\n        LD R2, R1\n        ST R1, R1\n        HLT\n"
      "        .ENDCODE\n        .DATA\nW:      DB #77H\n        .ENDDATA\n";
  const z7::tool::ToolRun loaded = run_source(data, {"--json"});
  EXPECT_EQ(json_registers(loaded.out)[2], "0077");
  EXPECT_EQ(json_value(loaded.out, "avisos"), "");
  const z7::tool::ToolRun imaged = run_source(data, {"--json", "--imagem"});
  EXPECT_EQ(json_registers(imaged.out)[2], "0000");
  EXPECT_EQ(json_value(imaged.out, "parou"), "\"hlt\"");
  EXPECT_EQ(json_value(imaged.out, "memoria"), "{\"0005\": \"0005\"}");
  EXPECT_NE(json_value(imaged.out, "avisos").find("\"line\": 9, \"column\": 1, \"end_column\": 2"), std::string::npos)
      << imaged.out;
  const z7::tool::ToolRun warned = run_source(data, {"--imagem"});
  EXPECT_EQ(warned.out.substr(0, warned.out.find("parou")),
            tool_lines("prog.asm:9:1: aviso [dados-fora-da-imagem]: a imagem .hex nao leva os dados DB: com --imagem, "
                       "as palavras de W valem 0000 na memoria, como na placa\n"
                       "    nota: a imagem leva so as linhas de codigo, na ordem do arquivo\n"
                       "    ajuda: para levar uma tabela para a placa, escreva-a no codigo com WORD (WORD #10, uma "
                       "palavra por linha), como mostra o guia\n"
                       "    W:      DB #77H\n"
                       "    ^\n"
                       "0 erro(s), 1 aviso(s)\n"));

  // The text form prints lint's avisos before the run.
  const z7::tool::ToolRun text = run_source(source);
  EXPECT_EQ(text.out.rfind("prog.asm:5:9: aviso [fora-de-posicao]", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("\nporta 1: 0005 (5)\nparou: hlt"), std::string::npos) << text.out;
}

// The trace echoes source lines as t7tool prints them: in UTF-8 on Linux, a line that is
// not valid UTF-8 read as Windows-1252.
TEST_F(Run, TheTraceShowsSourceLinesAsTheToolPrintsThem) {
  const z7::tool::ToolRun r =
      run_source("        .CODE\nA\xC7\xC3O:   HLT ; fim\n        .ENDCODE\n", {"--traco", "--passos", "5"});
  EXPECT_EQ(r.out.rfind(tool_lines(z7::tool::kToolTextIsUtf8 ? "1 0000 0FFF linha 2: A\u00c7\u00c3O: HLT | para\n"
                                                             : "1 0000 0FFF linha 2: A\xC7\xC3O: HLT | para\n"),
                        0),
            0u)
      << r.out;
}

TEST_F(Run, TheTraceShowsEachStepAndWhatItChanged) {
  const z7::tool::ToolRun r = run_source(example("tabela.asm"), {"--traco", "--passos", "12"});
  EXPECT_EQ(r.status, 4);
  const std::string expected =
      "1 0000 210F linha 3: START: LDL R1, #TABLE | R1: 0000 -> 000F\n"
      "2 0001 3100 linha 4: LDH R1, #TABLE | nada muda\n"
      "3 0002 2200 linha 5: LDL R2, #0 | nada muda\n"
      "4 0003 3200 linha 6: LDH R2, #0 | nada muda\n"
      "5 0004 2304 linha 7: LDL R3, COUNT | R3: 0000 -> 0004\n"
      "6 0005 3300 linha 8: LDH R3, #0 | nada muda\n"
      "7 0006 5410 linha 9: LOOP: LD R4, R1 | le M[000F]: 000A, R4: 0000 -> 000A\n"
      "8 0007 1240 linha 10: ADD R2, R4 | R2: 0000 -> 000A\n"
      "9 0008 4101 linha 11: ADDI R1, #1 | R1: 000F -> 0010\n"
      "10 0009 4311 linha 12: SUBI R3, #1 | R3: 0004 -> 0003\n"
      "11 000A 8001 linha 13: JZD DONE | nada muda\n"
      "12 000B 6FFA linha 14: JMPD LOOP | salta para 0006\n"
      "parou: passos";
  EXPECT_EQ(r.out.substr(0, r.out.find(", o limite")), tool_lines(expected));

  // With the default limit, a line first says how many lines the trace may take; an OUT
  // shows once, in its step's line.
  const z7::tool::ToolRun end = run_source(example("multiplica.asm"), {"--traco"});
  EXPECT_EQ(end.out.rfind(tool_lines("traco: ate 1000000 linhas, uma por passo, ate a maquina parar (--passos N muda o "
                                     "limite)\n1 0000 "),
                          0),
            0u)
      << end.out;
  EXPECT_NE(end.out.find(tool_lines("41 0011 5731 linha 23: ST R3, R7 | M[0016]: 0000 -> 0834\n"
                                    "42 0012 F302 linha 24: OUT R3, #2 | porta 2: 0834 (2100)\n"
                                    "43 0013 0FFF linha 25: HLT | para\n")),
            std::string::npos)
      << end.out;
  EXPECT_NE(end.out.find(tool_lines("RET | le M[FFFF]: 000F, SP: FFFF -> 0000, salta para 000F\n")), std::string::npos)
      << end.out;
  EXPECT_NE(end.out.find(tool_lines(
                "6 000E 7FF2 linha 20: JSRD MULT | SP: 0000 -> FFFF, M[FFFF]: 0000 -> 000F, salta para 0001\n")),
            std::string::npos);

  // With --json, one object per step under "traco".
  const z7::tool::ToolRun json = run_source(example("multiplica.asm"), {"--traco", "--json"});
  const std::string trace = json_value(json.out, "traco");
  std::size_t objects = 0;
  for (std::size_t i = 0; (i = trace.find("{\"passo\": ", i)) != std::string::npos; ++i) ++objects;
  EXPECT_EQ(objects, 43u);
  EXPECT_EQ(json.err, tool_lines("t7tool run: traco: ate 1000000 passos em \"traco\", um objeto por passo, ate a "
                                 "maquina parar (--passos N muda o limite)\n"));
  EXPECT_NE(trace.find("{\"passo\": 6, \"endereco\": \"000E\", \"palavra\": \"7FF2\", \"linha\": 20, \"pc\": "
                       "\"0001\", \"sp\": \"FFFF\", \"memoria\": {\"FFFF\": \"000F\"}}"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("\"saidas\": [{\"porta\": 2, \"valor\": \"0834\"}]}"), std::string::npos);
}

TEST_F(Run, AnErroStopsItWithLintsFindings) {
  const z7::tool::ToolRun r = run_source("        .CODE\n        JMPD NOWHERE\n        .ENDCODE\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.rfind("prog.asm:2:14: erro [112]", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("parou"), std::string::npos);
  // What lint prints, its notes and ajuda lines included.
  const z7::tool::ToolRun constant = run_source("        .CODE\n        LDL R1, 10\n        HLT\n        .ENDCODE\n");
  EXPECT_EQ(constant.status, 3);
  EXPECT_EQ(constant.out, z7::tool::run_tool({"lint", "z7.isa", "prog.asm"}).out);
  EXPECT_NE(constant.out.find("    ajuda: "), std::string::npos) << constant.out;
}

// What stops a run before it begins and is no fault of the program: a file that does not
// open, a HEX file with broken records, effect lines with errors. Status 1, and with
// --json an object whose "parou" says which, with the erros.
TEST_F(Run, AFileOrADescriptionThatStopsItBeforeTheRun) {
  write_bytes("broken.isa", "$INST\nHLT - 0 0 0 1 1 0 F F F OP A B C OP A B C\nefeito: parar\n$ENDFLAGS\n$ENDINST\n");
  write_bytes("prog.asm", "        .CODE\n        HLT\n        .ENDCODE\n");
  write_bytes("bad.hex", ":10000000210F31002200320023043300541012402C\n:00000001FF\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;  // the text form's standard output, from its start
    std::string err;
    std::string stopped;
    std::string first_error;  // its message, in --json
  };
  const std::vector<Case> cases = {
      {{"z7.isa", "missing.asm"},
       "missing.asm:1:1: erro [abertura]",
       "",
       "arquivo",
       "nao foi possivel abrir o arquivo"},
      {{"missing.isa", "prog.asm"},
       "missing.isa:1:1: erro [abertura]",
       "",
       "arquivo",
       "nao foi possivel abrir o arquivo"},
      {{"z7.isa", "bad.hex"},
       "",
       "bad.hex:1: erro: soma de verificacao errada: o registro traz 2C, e a soma pede 2B\n",
       "arquivo",
       "soma de verificacao errada: o registro traz 2C, e a soma pede 2B"},
      {{"broken.isa", "prog.asm"},
       "",
       "broken.isa:3: erro: o comando nao faz nada: falta = valor ou flags\n",
       "descricao",
       "o comando nao faz nada: falta = valor ou flags"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const z7::tool::ToolRun text = simtest::run(c.args);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out.substr(0, c.out.size()), c.out);
    if (c.out.empty()) {
      EXPECT_EQ(text.out, "");
    }
    EXPECT_EQ(text.err, tool_lines(c.err));
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const z7::tool::ToolRun json = simtest::run(args);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json_value(json.out, "parou"), "\"" + c.stopped + "\"") << json.out;
    EXPECT_NE(json_value(json.out, "erros").find("\"message\": \"" + c.first_error + "\""), std::string::npos)
        << json.out;
  }
}

TEST_F(Run, UsageErrors) {
  write_bytes("prog.asm", example("tabela.asm"));
  const std::vector<std::vector<std::string>> cases = {
      {"z7.isa"},
      {"z7.isa", "prog.asm", "extra"},
      {"z7.isa", "prog.asm", "--passos"},
      {"z7.isa", "prog.asm", "--passos", "-1"},
      {"z7.isa", "prog.asm", "--passos", "1e6"},
      {"z7.isa", "prog.asm", "--passos", "99999999999999999999999"},
      {"z7.isa", "prog.asm", "--entrada"},
      {"z7.isa", "prog.asm", "--entrada", "16:1"},
      {"z7.isa", "prog.asm", "--entrada", "1"},
      {"z7.isa", "prog.asm", "--entrada", "1:"},
      {"z7.isa", "prog.asm", "--entrada", "1:65536"},
      {"z7.isa", "prog.asm", "--entrada", "1:-32769"},
      {"z7.isa", "prog.asm", "--entrada", "1:10000H"},
      {"z7.isa", "prog.asm", "--entrada", "1:12,,3"},
      {"z7.isa", "prog.asm", "--entrada", "1:+5"},
      {"z7.isa", "prog.asm", "--entrada", "1:H"},
      {"z7.isa", "prog.asm", "--entrada", "1:5", "--entrada", "1:6"},
      {"z7.isa", "prog.asm", "--fast"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const z7::tool::ToolRun r = simtest::run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("uso: t7tool run DESCRICAO FONTE"), std::string::npos) << r.err;
  }
  // The forms that are words.
  for (const char* value : {"1:-32768", "1:65535", "1:0FFFFH", "1:ffh", "1:0,1,2", "15:7"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(simtest::run({"z7.isa", "prog.asm", "--entrada", value}).status, 0);
  }
  const z7::tool::ToolRun help = simtest::run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("uso: t7tool run DESCRICAO FONTE", 0), 0u);
  EXPECT_NE(z7::tool::run_tool({"--help"}).out.find("  run DESCRICAO FONTE"), std::string::npos);
}

TEST_F(Run, TheProgramOnTheCommandLine) {
  write_bytes("tabela.asm", example("tabela.asm"));
  const t7test::ProgramRun r = t7test::run_t7tool({"run", "z7.isa", "tabela.asm"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(tool_lines("porta 1: 0032 (50)\nparou: hlt, em 000D (linha 16)\n"), 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(t7test::run_t7tool({"run", "z7.isa"}).status, 2);
  EXPECT_EQ(t7test::run_t7tool({"run", "z7.isa", "tabela.asm", "--passos", "3"}).status, 4);
}

// Standard output goes out as the run goes: a trace without end reaches a reader at once,
// and the run ends when the reader goes away, saying so, with status 1.
TEST_F(Run, TheOutputStreamsAndStopsWhenItsReaderGoes) {
  write_bytes("laco.asm", "        .CODE\nLACO:   ADDI R1, #1\n        JMPD LACO\n        .ENDCODE\n");
  for (const char* json : {"", " --json"}) {
    SCOPED_TRACE(json);
    const std::string command = std::string("(timeout 120 \"") + T7TOOL_PATH +
                                "\" run z7.isa laco.asm --traco --passos 18446744073709551615" + json +
                                " 2>err.txt; echo $? >status.txt) | head -c 100000 | wc -c";
    const t7test::ProgramRun r = t7test::run_program("sh", {"-c", command});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "100000\n");
    EXPECT_EQ(read_bytes("status.txt"), "1\n");
    EXPECT_EQ(read_bytes("err.txt"), tool_lines("t7tool: a saida padrao nao pode ser gravada\n"));
  }
}

// The description and the source given the other way round: one line, status 2, for each
// command that takes both.
TEST_F(Run, TheFilesTheOtherWayRound) {
  write_bytes("tabela.asm", example("tabela.asm"));
  for (const char* command : {"run", "lint", "explain"}) {
    SCOPED_TRACE(command);
    const z7::tool::ToolRun r = z7::tool::run_tool({command, "tabela.asm", "z7.isa"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, tool_lines(std::string("t7tool ") + command +
                                ": z7.isa e a descricao (tem a linha $INST) e tabela.asm o fonte: a descricao vem "
                                "primeiro (t7tool " +
                                command + " z7.isa tabela.asm)\n"));
    EXPECT_EQ(z7::tool::run_tool({command, "z7.isa", "tabela.asm"}).status, 0);
  }
  // Two sources, or two descriptions, are no swap: each goes on as before.
  EXPECT_EQ(z7::tool::run_tool({"run", "tabela.asm", "tabela.asm"}).status, 3);
  EXPECT_EQ(z7::tool::run_tool({"run", "z7.isa", "z7.isa"}).status, 3);
}

// A HEX file in the place of the source runs as the board holds it: the same run as
// --imagem on the source it came from, without source lines.
TEST_F(Run, AHexFileRunsAsTheBoardHoldsIt) {
  const std::string hex = read_bytes(project_file("examples/expected/tabela/tabela.hex")).value_or("");
  ASSERT_FALSE(hex.empty());
  write_bytes("tabela.hex", hex);
  write_bytes("registros.txt", hex);
  write_bytes("tabela.asm", example("tabela.asm"));
  const z7::tool::ToolRun board = simtest::run({"z7.isa", "tabela.asm", "--imagem", "--json"});
  for (const char* name : {"tabela.hex", "registros.txt"}) {
    SCOPED_TRACE(name);
    const z7::tool::ToolRun r = simtest::run({"z7.isa", name, "--json"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, board.status);
    for (const char* key : {"parou", "passos", "pc", "registradores", "saidas", "memoria"}) {
      EXPECT_EQ(json_value(r.out, key), json_value(board.out, key)) << key;
    }
  }
  const z7::tool::ToolRun text = simtest::run({"z7.isa", "tabela.hex", "--traco", "--passos", "2"});
  EXPECT_EQ(text.out.rfind(tool_lines("1 0000 210F | R1: 0000 -> 000F\n2 0001 3100 | nada muda\nparou: passos, "
                                      "o limite de 2 passos; a proxima instrucao e a de 0002\n"),
                           0),
            0u)
      << text.out;
}

// An output repeated many times in a row: its first lines, then one line with the count
// of the rest when the repetition ends; --json keeps every one.
TEST_F(Run, AnOutputRepeatedIsCountedOnce) {
  struct Case {
    int repeats;
    std::string lines;
  };
  const std::string one = "porta 1: 0003 (3)\n";
  const std::vector<Case> cases = {
      {1, one},
      {3, one + one + one},
      {4, one + one + one + one},
      {5, one + one + one + "porta 1: 0003 (3), repetida 2 vezes\n"},
      {40003, one + one + one + "porta 1: 0003 (3), repetida 40000 vezes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeats);
    // R2 counts the outputs down; then another output ends the repetition.
    const std::string source = simtest::program(
        {{1, 3}, {2, static_cast<std::uint16_t>(c.repeats)}, {4, 9}},
        "LOOP:   OUT  R1, #1\n        SUBI R2, #1\n        JZD  DONE\n        JMPD LOOP\nDONE:   OUT  R4, #1\n");
    const z7::tool::ToolRun r = run_source(source);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("parou")), tool_lines(c.lines + "porta 1: 0009 (9)\n"));
    if (c.repeats == 5) {
      const std::string outputs = json_value(run_source(source, {"--json"}).out, "saidas");
      std::size_t count = 0;
      for (std::size_t i = 0; (i = outputs.find("\"porta\"", i)) != std::string::npos; ++i) ++count;
      EXPECT_EQ(count, 6u) << outputs;
    }
  }
  // A repetition still going when the run ends is told too.
  const z7::tool::ToolRun endless =
      run_source(simtest::program({{1, 3}}, "LOOP:   OUT  R1, #1\n        JMPD LOOP\n"), {"--passos", "20"});
  EXPECT_EQ(endless.out.substr(0, endless.out.find("parou")),
            tool_lines(one + one + one + "porta 1: 0003 (3), repetida 6 vezes\n"));
}

// The trace of a comparison shows the flags it sets, a load the word it read; memoria
// alterada lists a word written with the value it had, and says so (--json's "memoria"
// keeps only the words that changed).
TEST_F(Run, TheTraceShowsWhatACompareSetsAndALoadReads) {
  const std::string source = simtest::program({{1, 5}, {2, 5}, {3, 0x20}},
                                              "        CMP  R1, R2\n        ST   R1, R3\n        LD   R4, R3\n"
                                              "        LD   R5, R0\n        ST   R5, R0\n");
  const z7::tool::ToolRun r = run_source(source, {"--traco", "--passos", "100"});
  EXPECT_NE(r.out.find(tool_lines("7 0006 1126 linha 8: CMP R1, R2 | flags: Z=1 N=0 C=0 V=0\n")), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(tool_lines("9 0008 5430 linha 10: LD R4, R3 | le M[0020]: 0005, R4: 0000 -> 0005\n")),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(tool_lines("memoria alterada:\n"
                                  "  0000: 2105 -> 2105 (escrita com o valor que ja tinha)\n"
                                  "  0020: 0000 -> 0005\n")),
            std::string::npos)
      << r.out;
  EXPECT_EQ(json_value(run_source(source, {"--json"}).out, "memoria"), "{\"0020\": \"0005\"}");
}

// z7ari's outputs for every example in both modes, with the bundled set as it is and with
// its effect lines taken out: the same bytes.
TEST_F(Run, EffectLinesLeaveTheAssemblersBytesAlone) {
  std::string without;
  std::istringstream in(t7test::bundled_isa());
  std::string line;
  int dropped = 0;
  while (std::getline(in, line)) {
    if (line.rfind("efeito:", 0) == 0) {
      ++dropped;
      continue;
    }
    without += line + "\n";
  }
  ASSERT_GT(dropped, 30);
  write_bytes("plain.isa", without);
  for (const char* name : {"tabela", "multiplica", "maximo"}) {
    for (const char* mode : {"-", "-D"}) {
      SCOPED_TRACE(std::string(name) + " " + mode);
      std::vector<std::string> outputs[2];
      for (int k = 0; k < 2; ++k) {
        const std::filesystem::path folder = std::string(name) + mode + std::to_string(k);
        std::filesystem::create_directory(folder);
        write_bytes(folder / (std::string(name) + ".asm"), example(std::string(name) + ".asm"));
        write_bytes(folder / "set.isa", k == 0 ? t7test::bundled_isa() : without);
        std::filesystem::current_path(folder);
        const t7test::ProgramRun r = t7test::run_z7ari({std::string(name) + ".asm", "-l", mode, "set.isa"});
        outputs[k].push_back(r.out);
        for (const char* ext : {".hex", ".txt", ".sym"}) {
          outputs[k].push_back(read_bytes(std::string(name) + ext).value_or("(none)"));
        }
        outputs[k].push_back(read_bytes("debug.inf").value_or("(none)"));
        std::filesystem::current_path("..");
      }
      EXPECT_EQ(outputs[0], outputs[1]);
      EXPECT_EQ(outputs[0][1],
                read_bytes(project_file("examples/expected/" + std::string(name) + "/" + name + ".hex")));
    }
  }
  // Without effect lines the set assembles as before, and run names the instruction.
  write_bytes("prog.asm", example("tabela.asm"));
  const z7::tool::ToolRun r = simtest::run({"plain.isa", "prog.asm", "--json"});
  EXPECT_EQ(json_value(r.out, "parou"), "\"sem-efeito\"");
  EXPECT_EQ(json_value(r.out, "motivo").rfind("\"LDL (linha ", 0), 0u) << r.out;
}

}  // namespace
