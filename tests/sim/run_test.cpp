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

namespace {

using simtest::json_registers;
using simtest::json_value;
using t7test::project_file;
using t7test::tool_lines;
using z7test::read_bytes;
using z7test::write_bytes;

// Tests share one arrangement: a working directory holding z7.isa, the bundled description, beside
// whatever source a test writes. Names passed to the tool are relative, so a test that changes the
// current directory has to come back before it writes or runs anything else.
class Run : public z7test::TempDirTest {
 protected:
  // The base SetUp goes first, so the relative write of z7.isa lands in the directory it prepares.
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    write_bytes("z7.isa", t7test::bundled_isa());
  }
  // Writes the source over prog.asm and runs it with the options in more placed after the two file
  // names. A second call in the same test replaces the first source, and a later lint or run of
  // prog.asm sees the last one written.
  z7::tool::ToolRun run_source(const std::string& source, std::vector<std::string> more = {}) {
    write_bytes("prog.asm", source);
    std::vector<std::string> args = {"z7.isa", "prog.asm"};
    args.insert(args.end(), more.begin(), more.end());
    return simtest::run(args);
  }
};

// An example that cannot be read comes back as an empty source with no failure here; the
// expectations of the test that uses it are what fail.
std::string example(const std::string& name) { return read_bytes(project_file("examples/" + name)).value_or(""); }

// The comparison takes the whole JSON text, so the order of the keys, the spacing and the
// four-digit hexadecimal words are all part of what is held fixed.
TEST_F(Run, TheExamplesDoWhatTheirCommentsSay) {
  struct Case {
    const char* name;
    const char* json;
  };
  // tabela's 31 steps: six to set up, 23 for four rounds of a six-word loop whose last round skips
  // the jump back (6 * 4 - 1), OUT as step 30 and HLT as step 31. HLT counts as a step and pc
  // stays on it, at 000D. In multiplica, 012C * 0007 is 300 * 7 = 2100, which is 0834.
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
  // A memory row gives the word before and after the run. FFFF still holds 000F, the return
  // address pushed by the JSRD at 000E, although SP is back at 0000: taking a word off the stack
  // does not clear it. The word 0834 has bit 15 clear, so its output line has no value with sign.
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
  // Outputs are printed before the stop, so cutting at "parou" leaves just the port lines. FFFB is
  // 65531, and 65531 - 65536 = -5.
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
  // 7FFF and 8000 are the two sides of the bit 15 boundary: 32767 is shown alone, while 32768 also
  // gets 32768 - 65536 = -32768.
  const std::vector<Case> cases = {
      {0x0000, "0000 (0)"},
      {0x7FFF, "7FFF (32767)"},
      {0x8000, "8000 (32768, com sinal -32768)"},
      {0xFFFF, "FFFF (65535, com sinal -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The body has just the OUT, so the pair {1, word} is what gives R1 its value before it.
    const z7::tool::ToolRun r = run_source(simtest::program({{1, c.word}}, "        OUT R1, #4\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("parou")), tool_lines(std::string("porta 4: ") + c.shown + "\n"));
  }
}

// With --json the whole output is one JSON document, lint's avisos in it.
TEST_F(Run, JsonIsOneDocumentWithLintsAvisos) {
  // The .ORG puts NEXT at 0010, away from the word after the jump, which draws lint's aviso while
  // the program still halts. Two instructions run, JMPD and HLT, hence the two trace entries
  // expected below.
  const std::string source =
      "        .CODE\n"
      "        JMPD NEXT\n"
      "        .ORG #10H\n"
      "NEXT:   HLT\n"
      "        .ENDCODE\n";
  const z7::tool::ToolRun r = run_source(source, {"--json", "--traco"});
  EXPECT_EQ(r.status, 0);
  write_bytes("out.json", r.out);
  // json.loads refuses text after the first document, so an aviso or trace line printed loose
  // around the JSON fails here. The strict UTF-8 read also fails on a byte that does not decode.
  const t7test::ProgramRun parsed =
      t7test::run_program("python3", {"-c",
                                      "import json, sys\n"
                                      "d = json.loads(open(sys.argv[1], encoding='utf-8', errors='strict').read())\n"
                                      "print(d['parou'], [a['id'] for a in d['avisos']], len(d['traco']))",
                                      "out.json"});
  // A machine without python3 skips the test instead of failing it.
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
  // R4 = 2 gives two rounds: the first adds 1 and stores 4302 at 0006, the second runs that word
  // and adds 2. A stale decode of AGAIN would leave R3 at 0002; a stale decode of STOP would run
  // both 8s and end with 3 + 8 + 8 = 19, or 0013.
  const z7::tool::ToolRun r = run_source(source, {"--json"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(json_value(r.out, "parou"), "\"hlt\"");
  // STOP is the seventeenth word, address 0010, so this pc shows that the HLT written there is
  // what stopped the run, not the one at the end of the source.
  EXPECT_EQ(json_value(r.out, "pc"), "\"0010\"");
  const std::vector<std::string> regs = json_registers(r.out);
  ASSERT_EQ(regs.size(), 16u);
  EXPECT_EQ(regs[3], "0003");  // 1 + 2, and the 8 never added
  // The second round stores 4302 again over itself, and the report still has one entry per
  // address, with the final word.
  EXPECT_EQ(json_value(r.out, "memoria"), "{\"0006\": \"4302\", \"0010\": \"0FFF\"}");
}

TEST_F(Run, EachStop) {
  // An instruction without an effect line: the bundled set without ADD's.
  std::string isa = t7test::bundled_isa();
  // The text has to match the bundled description to the character, its newline included, so that
  // the erase takes out one whole line and leaves the other instructions their effects.
  const std::string add_effect = "efeito: R[RD] = R[RD] + R[RS]   flags Z N C V\n";
  // Without this check, an effect line reworded in the description would make find return npos and
  // erase throw, which says much less about the cause.
  ASSERT_NE(isa.find(add_effect), std::string::npos);
  isa.erase(isa.find(add_effect), add_effect.size());
  write_bytes("sem-add.isa", isa);
  // Line numbers are looked up in the bundled text, so edits to the description do not break the
  // expected reasons. The space in "ADD " keeps ADDI from matching. ADD's number also holds for
  // sem-add.isa, since the line removed there comes after ADD's own.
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
  // An empty reason means the text is not checked for that case. The steps are compared as a bare
  // JSON number, the stop and the pc as quoted strings.
  struct Case {
    std::string name;
    std::string source;
    std::vector<std::string> args;
    std::string stop;
    std::string pc;
    std::string steps;
    std::string reason;
    int status;
  };
  // On a limit, pc is the next instruction: five steps of the two-word loop end after the third
  // ADDI, at 0001, and a million, being even, end at 0000. An instruction that cannot run is not
  // counted and pc stays on it: with one input the second IN stops at 0001 after 1 step. Status 0
  // goes with hlt, 1 with the other stops.
  const std::vector<Case> cases = {
      {"hlt", example("tabela.asm"), {}, "hlt", "000D", "31", "", 0},
      {"passos",
       loop,
       {"--passos", "5"},
       "passos",
       "0001",
       "5",
       "o limite de 5 passos; a proxima instrucao e a de 0001 (linha 3)",
       1},
      {"passos 0", loop, {"--passos", "0"}, "passos", "0000", "0", "", 1},
      {"passos by default", loop, {}, "passos", "0000", "1000000", "", 1},
      {"entrada",
       input,
       {"--entrada", "3:7"},
       "entrada",
       "0001",
       "1",
       "IN em 0001 (linha 3) sem entrada na porta 3 (--entrada 3:V,...)",
       1},
      {"entrada given", input, {"--entrada", "3:7,8"}, "hlt", "0002", "3", "", 0},
      {"invalida",
       data,
       {},
       "invalida",
       "0001",
       "1",
       "a palavra 0001 em 0001 (linha 3) e um dado: so WORD (linha " + std::to_string(word_line) +
           " da descricao) a da",
       1},
      {"sem-efeito",
       example("tabela.asm"),
       {},
       "sem-efeito",
       "0007",
       "7",
       "ADD (linha " + std::to_string(add_line) + " da descricao) em 0007 (linha 10) nao tem linha de efeito",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes("prog.asm", c.source);
    // The description is chosen by the case's name, so renaming "sem-efeito" would run it with the
    // full set, where ADD has its effect and the program reaches its HLT.
    std::vector<std::string> args = {c.name == "sem-efeito" ? "sem-add.isa" : "z7.isa", "prog.asm", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const z7::tool::ToolRun r = simtest::run(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(json_value(r.out, "parou"), "\"" + c.stop + "\"") << r.out;
    EXPECT_EQ(json_value(r.out, "pc"), "\"" + c.pc + "\"");
    EXPECT_EQ(json_value(r.out, "passos"), c.steps);
    if (!c.reason.empty()) {
      EXPECT_EQ(json_value(r.out, "motivo"), "\"" + c.reason + "\"");
    }
  }
}

TEST_F(Run, ImageLoadsOnlyWhatTheHexHolds) {
  // The .ORG moves OUT and HLT to 0010, but the image takes the code lines in order: on
  // the board OUT is word 2, and the jump lands on the zero words at 0010.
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

  // The zero words run on without stopping the program, so the limit is what ends this run; 1000
  // steps keep it short and are enough to show that OUT is not reached.
  const z7::tool::ToolRun board = run_source(source, {"--json", "--imagem", "--passos", "1000"});
  EXPECT_EQ(board.status, 1);
  EXPECT_EQ(json_value(board.out, "parou"), "\"passos\"");
  EXPECT_EQ(json_value(board.out, "saidas"), "[]");

  // The DB words are not in the image either.
  const std::string data =
      "        .CODE\n        LDL R1, #W\n        LDH R1, #W\n        LD R2, R1\n        HLT\n        .ENDCODE\n"
      "        .DATA\nW:      DB #77H\n        .ENDDATA\n";
  // There is no .ORG here, so the code sits at the same addresses in both runs and the word at W
  // is the one difference: 0077 when the DB is loaded, 0000 from the image.
  EXPECT_EQ(json_registers(run_source(data, {"--json"}).out)[2], "0077");
  EXPECT_EQ(json_registers(run_source(data, {"--json", "--imagem"}).out)[2], "0000");

  // The text form prints lint's avisos before the run.
  const z7::tool::ToolRun text = run_source(source);
  EXPECT_EQ(text.out.rfind("prog.asm:5:9: aviso [fora-de-posicao]", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("\nporta 1: 0005 (5)\nparou: hlt"), std::string::npos) << text.out;
}

// The trace echoes source lines as t7tool prints them: in UTF-8 on Linux, a line that is
// not valid UTF-8 read as Windows-1252.
TEST_F(Run, TheTraceShowsSourceLinesAsTheToolPrintsThem) {
  // C7 opens a two-byte UTF-8 sequence and C3 cannot continue it, so the line is invalid as UTF-8
  // and is read as Windows-1252. The echo also closes up the blanks and drops the comment after
  // the semicolon.
  const z7::tool::ToolRun r = run_source("        .CODE\nA\xC7\xC3O:   HLT ; fim\n        .ENDCODE\n", {"--traco"});
  EXPECT_EQ(r.out.rfind(tool_lines(z7::tool::kToolTextIsUtf8 ? "1 0000 0FFF linha 2: A\u00c7\u00c3O: HLT | para\n"
                                                             : "1 0000 0FFF linha 2: A\xC7\xC3O: HLT | para\n"),
                        0),
            0u)
      << r.out;
}

TEST_F(Run, TheTraceShowsEachStepAndWhatItChanged) {
  // Twelve steps are the six of the setup and one full round of the loop, up to its jump back.
  const z7::tool::ToolRun r = run_source(example("tabela.asm"), {"--traco", "--passos", "12"});
  EXPECT_EQ(r.status, 1);
  // A step that writes the value already there reads "nada muda", as LDH R1 does with a high byte
  // of 00. Jumps are relative to the following word: 6FFA at 000B carries FFA, which is -6, and
  // 000C - 6 = 0006. The JZD at 000A is not taken, since R3 is still 3.
  const std::string expected =
      "1 0000 210F linha 3: START: LDL R1, #TABLE | R1: 0000 -> 000F\n"
      "2 0001 3100 linha 4: LDH R1, #TABLE | nada muda\n"
      "3 0002 2200 linha 5: LDL R2, #0 | nada muda\n"
      "4 0003 3200 linha 6: LDH R2, #0 | nada muda\n"
      "5 0004 2304 linha 7: LDL R3, COUNT | R3: 0000 -> 0004\n"
      "6 0005 3300 linha 8: LDH R3, #0 | nada muda\n"
      "7 0006 5410 linha 9: LOOP: LD R4, R1 | R4: 0000 -> 000A\n"
      "8 0007 1240 linha 10: ADD R2, R4 | R2: 0000 -> 000A\n"
      "9 0008 4101 linha 11: ADDI R1, #1 | R1: 000F -> 0010\n"
      "10 0009 4311 linha 12: SUBI R3, #1 | R3: 0004 -> 0003\n"
      "11 000A 8001 linha 13: JZD DONE | nada muda\n"
      "12 000B 6FFA linha 14: JMPD LOOP | salta para 0006\n"
      "parou: passos";
  EXPECT_EQ(r.out.substr(0, r.out.find(", o limite")), tool_lines(expected));

  const z7::tool::ToolRun end = run_source(example("multiplica.asm"), {"--traco"});
  // An output's report line comes out while the program runs, so in a trace it stands between its
  // own step and the next one.
  EXPECT_NE(end.out.find(tool_lines("41 0011 5731 linha 23: ST R3, R7 | M[0016]: 0000 -> 0834\n"
                                    "42 0012 F302 linha 24: OUT R3, #2 | porta 2: 0834\n"
                                    "porta 2: 0834 (2100)\n"
                                    "43 0013 0FFF linha 25: HLT | para\n")),
            std::string::npos)
      << end.out;
  // The push takes SP from 0000 round to FFFF and stores 000F, the address after the JSRD. The
  // jump carries FF2, which is -14, and 000F - 14 = 0001.
  EXPECT_NE(end.out.find(tool_lines(
                "6 000E 7FF2 linha 20: JSRD MULT | SP: 0000 -> FFFF, M[FFFF]: 0000 -> 000F, salta para 0001\n")),
            std::string::npos);

  // With --json, one object per step under "traco".
  const z7::tool::ToolRun json = run_source(example("multiplica.asm"), {"--traco", "--json"});
  const std::string trace = json_value(json.out, "traco");
  std::size_t objects = 0;
  // Moving i one past each hit lets find go on to the next object. The search stays inside the
  // "traco" value because the objects of the top-level "saidas" also begin with "passo" and would
  // be counted too.
  for (std::size_t i = 0; (i = trace.find("{\"passo\": ", i)) != std::string::npos; ++i) ++objects;
  EXPECT_EQ(objects, 43u);
  // The pc and sp of a trace object are those after the step: 0001 is where the jump went, while
  // "endereco" is where the instruction was.
  EXPECT_NE(trace.find("{\"passo\": 6, \"endereco\": \"000E\", \"palavra\": \"7FF2\", \"linha\": 20, \"pc\": "
                       "\"0001\", \"sp\": \"FFFF\", \"memoria\": {\"FFFF\": \"000F\"}}"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("\"saidas\": [{\"porta\": 2, \"valor\": \"0834\"}]}"), std::string::npos);
}

TEST_F(Run, AnErroStopsItWithLintsFindings) {
  const z7::tool::ToolRun r = run_source("        .CODE\n        JMPD NOWHERE\n        .ENDCODE\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("prog.asm:2:14: erro [112]", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("parou"), std::string::npos);
  // What lint prints, its notes and ajuda lines included.
  const z7::tool::ToolRun constant = run_source("        .CODE\n        LDL R1, 10\n        HLT\n        .ENDCODE\n");
  EXPECT_EQ(constant.status, 1);
  // This lint call reads the prog.asm that run_source has just written, so it has to come before
  // the next run_source replaces it.
  EXPECT_EQ(constant.out, z7::tool::run_tool({"lint", "z7.isa", "prog.asm"}).out);
  EXPECT_NE(constant.out.find("    ajuda: "), std::string::npos) << constant.out;
  const z7::tool::ToolRun json = run_source("        .CODE\n        JMPD NOWHERE\n        .ENDCODE\n", {"--json"});
  EXPECT_EQ(json.out.rfind("{\"file\": \"prog.asm\", \"line\": 2", 0), 0u) << json.out;

  // A source that cannot be opened is reported as an erro at 1:1 on the standard output with
  // status 1, like other findings, not as a usage error with status 2.
  const z7::tool::ToolRun missing = simtest::run({"z7.isa", "missing.asm"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.rfind("missing.asm:1:1: erro [abertura]", 0), 0u) << missing.out;

  // Broken effect lines stop it before the run, with their lines.
  write_bytes("broken.isa", "$INST\nHLT - 0 0 0 1 1 0 F F F OP A B C OP A B C\nefeito: parar\n$ENDFLAGS\n$ENDINST\n");
  // A valid program replaces the earlier one, so the description's third line is the one problem
  // left. It is reported on the error output, unlike the findings in a source.
  write_bytes("prog.asm", "        .CODE\n        HLT\n        .ENDCODE\n");
  const z7::tool::ToolRun broken = simtest::run({"broken.isa", "prog.asm"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, tool_lines("broken.isa:3: erro: o comando nao faz nada: falta = valor ou flags\n"));
}

TEST_F(Run, UsageErrors) {
  // The source is a good one, so each refusal below comes from the arguments.
  write_bytes("prog.asm", example("tabela.asm"));
  // Several values sit one past a limit: port 16, the words 65536 and -32769, and 10000H, which is
  // 65536 again. The others break the form, such as a sign +, an H with no digits or an empty word
  // between commas, or give the same port twice.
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
  // Help that is asked for goes to the standard output with status 0; the same text after a wrong
  // call goes to the error output with status 2.
  const z7::tool::ToolRun help = simtest::run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("uso: t7tool run DESCRICAO FONTE", 0), 0u);
  EXPECT_NE(z7::tool::run_tool({"--help"}).out.find("  run DESCRICAO FONTE"), std::string::npos);
}

TEST_F(Run, TheProgramOnTheCommandLine) {
  write_bytes("tabela.asm", example("tabela.asm"));
  // Here "run" is passed as the first word, as on a command line. The calls below cover the three
  // statuses: 0 for a program that halts, 2 for a missing source name, 1 for a run cut by its
  // limit.
  const t7test::ProgramRun r = t7test::run_t7tool({"run", "z7.isa", "tabela.asm"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(tool_lines("porta 1: 0032 (50)\nparou: hlt, em 000D (linha 16)\n"), 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(t7test::run_t7tool({"run", "z7.isa"}).status, 2);
  EXPECT_EQ(t7test::run_t7tool({"run", "z7.isa", "tabela.asm", "--passos", "3"}).status, 1);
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
    // getline takes the newline off, so it is put back to keep the remaining lines as they were.
    without += line + "\n";
  }
  // If the prefix no longer matched, nothing would be dropped and the set would be compared with
  // itself; this stops the test before that.
  ASSERT_GT(dropped, 30);
  write_bytes("plain.isa", without);
  for (const char* name : {"tabela", "multiplica", "maximo"}) {
    for (const char* mode : {"-", "-D"}) {
      SCOPED_TRACE(std::string(name) + " " + mode);
      std::vector<std::string> outputs[2];
      for (int k = 0; k < 2; ++k) {
        // Each run has its own folder, so files left by one cannot be read as the other's. The
        // source and description names are the same in both, so a name echoed in an output cannot
        // make them differ.
        const std::filesystem::path folder = std::string(name) + mode + std::to_string(k);
        std::filesystem::create_directory(folder);
        write_bytes(folder / (std::string(name) + ".asm"), example(std::string(name) + ".asm"));
        write_bytes(folder / "set.isa", k == 0 ? t7test::bundled_isa() : without);
        // The outputs are read by bare name from the folder of the run, so the current directory
        // moves there and goes back to the parent before the next folder is made.
        std::filesystem::current_path(folder);
        const t7test::ProgramRun r = t7test::run_z7ari({std::string(name) + ".asm", "-l", mode, "set.isa"});
        outputs[k].push_back(r.out);
        for (const char* ext : {".hex", ".txt", ".sym"}) {
          // A file that was not written is recorded as "(none)", so one that appears in just one
          // of the two runs makes the lists differ.
          outputs[k].push_back(read_bytes(std::string(name) + ext).value_or("(none)"));
        }
        outputs[k].push_back(read_bytes("debug.inf").value_or("(none)"));
        std::filesystem::current_path("..");
      }
      EXPECT_EQ(outputs[0], outputs[1]);
      // Index 0 is the printed output and index 1 the .hex, the first extension pushed after it.
      // Both modes are held to the same expected file, which ties the pair to known bytes and not
      // just to each other.
      EXPECT_EQ(outputs[0][1],
                read_bytes(project_file("examples/expected/" + std::string(name) + "/" + name + ".hex")));
    }
  }
  // Without effect lines the set assembles as before, and run names the instruction.
  write_bytes("prog.asm", example("tabela.asm"));
  const z7::tool::ToolRun r = simtest::run({"plain.isa", "prog.asm", "--json"});
  EXPECT_EQ(json_value(r.out, "parou"), "\"sem-efeito\"");
  // With no effect lines left, the run stops at the program's first instruction, an LDL, and the
  // reason begins with its name.
  EXPECT_EQ(json_value(r.out, "motivo").rfind("\"LDL (linha ", 0), 0u) << r.out;
}

}  // namespace
