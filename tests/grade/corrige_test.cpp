// t7tool corrige as a user runs it: the examples of examples/exercicios/ graded and
// compared byte for byte with their esperado/ folders; the same report under --tarefas 1
// and 8; the feedback and results.json of a hidden test holding none of its data; file
// names made of students' names kept inside the output folder; --verifica, --enunciado
// (and the page's exercises, as it writes them), the exit status; the teacher's scenario
// of copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "grade/corrige.hpp"
#include "grade/similar.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the corrige command through run_tool and checks the status, output and error text it hands
// back, along with the files it writes. Tests that write files use the CorrigeFiles fixture and
// relative names, so they count on its fresh working directory; the others take their paths from
// project_file. Expected text goes through tool_lines before it is compared with what the tool
// gave. The helper puts the command word in front, so a call lists just the arguments after it.
z7::tool::ToolRun corrige(std::vector<std::string> args) {
  args.insert(args.begin(), "corrige");
  return z7::tool::run_tool(args);
}

// The file part may hold folders: soma with esperado/relatorio.txt gives
// examples/exercicios/soma/esperado/relatorio.txt.
std::string example(const std::string& name, const std::string& file) {
  return t7test::project_file("examples/exercicios/" + name + "/" + file);
}

// A file that does not open reads as a text naming its path, so a comparison fails and shows which
// file it was. A search that expects to find nothing would still pass on that text, so it needs
// another check beside it.
std::string read(const fs::path& p) { return z7test::read_bytes(p).value_or("<missing " + p.string() + ">"); }

TEST(Corrige, TheExamplesGiveTheirReportsByteForByte) {
  // The list holds char pointers; taking each as a std::string is what lets the file names be
  // built with +.
  for (const std::string name : {"soma", "maximo", "multiplica"}) {
    SCOPED_TRACE(name);
    const std::string exercise = example(name, name + ".exercicio");
    const std::string folder = example(name, "entregas");
    const z7::tool::ToolRun text = corrige({exercise, folder});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, t7test::tool_lines(read(example(name, "esperado/relatorio.txt"))));
    const z7::tool::ToolRun csv = corrige({exercise, folder, "--formato", "csv"});
    EXPECT_EQ(csv.out, t7test::tool_lines(read(example(name, "esperado/relatorio.csv"))));
    // The model solution has to pass its own exercise. The message prints out, not err, because
    // --verifica reports its findings there.
    const z7::tool::ToolRun check = corrige({"--verifica", exercise, example(name, "solucao.asm")});
    EXPECT_EQ(check.status, 0) << check.out;
  }
}

// The page offers the three exercises from web/exercicios/: each is what --enunciado
// writes of its file, and none holds a hidden test.
TEST(Corrige, ThePageOffersTheExercisesAsPublished) {
  for (const std::string name : {"soma", "maximo", "multiplica"}) {
    SCOPED_TRACE(name);
    const z7::tool::ToolRun published = corrige({"--enunciado", example(name, name + ".exercicio")});
    ASSERT_EQ(published.status, 0) << published.err;
    const std::string offered = read(t7test::project_file("web/exercicios/" + name + ".exercicio"));
    EXPECT_EQ(published.out, t7test::tool_lines(offered));
    // Looks for the bare word, so a comment or a test name holding it fails too. A missing page
    // file is caught by the comparison above, not by this search.
    EXPECT_EQ(offered.find("oculto"), std::string::npos);
  }
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that need a temporary
// directory get a suite of their own.
class CorrigeFiles : public z7test::TempDirTest {};

TEST_F(CorrigeFiles, TheFeedbackOfTheSomaExample) {
  const z7::tool::ToolRun run = corrige({example("soma", "soma.exercicio"), example("soma", "entregas"), "-o",
                                         "relatorio.txt", "--feedback", "devolver"});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path expected = example("soma", "esperado/feedback");
  // The loop below walks the expected names alone; comparing both sets first is what catches a
  // feedback file too many.
  EXPECT_EQ(z7test::entries("devolver"), z7test::entries(expected));
  for (const std::string& name : z7test::entries(expected)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read(fs::path("devolver") / name), t7test::tool_lines(read(expected / name)));
  }
  EXPECT_EQ(read("relatorio.txt"), t7test::tool_lines(read(example("soma", "esperado/relatorio.txt"))));
}

// With 1 task, with 8 and with the option left out, the bytes must agree, so the order in which
// submissions finish cannot show. Asking for --semelhantes puts the list of similar pairs under
// the same check.
TEST(Corrige, TheReportIsTheSameWhateverTheThreads) {
  const std::string exercise = example("soma", "soma.exercicio");
  const std::string folder = example("soma", "entregas");
  const z7::tool::ToolRun one = corrige({exercise, folder, "--formato", "json", "--semelhantes", "--tarefas", "1"});
  const z7::tool::ToolRun eight = corrige({exercise, folder, "--formato", "json", "--semelhantes", "--tarefas", "8"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, eight.out);
  EXPECT_EQ(one.out, corrige({exercise, folder, "--formato", "json", "--semelhantes"}).out);
}

// A hidden test whose data and expected values are distinctive numbers, and a student who
// fails it by a wrong answer (whose reason, for the teacher, quotes them).
constexpr const char* kSecretExercise =
    "descricao: z7.isa\n"
    "teste: aberto\n"
    "memoria: N = 1\n"
    "espera-saida: 1 = 1\n"
    "teste: segredo do professor\n"
    "oculto\n"
    "memoria: N = 12345\n"
    "registrador: R9 = 0BEEFH\n"
    "espera-saida: 1 = 0CAFEH\n"
    "espera-memoria: N = 23456\n";

TEST_F(CorrigeFiles, AHiddenTestsFeedbackHoldsNoneOfItsData) {
  // The exercise names z7.isa without a folder, and that path is taken from the exercise's own
  // folder, so the copy has to lie beside it.
  fs::copy_file(t7test::project_file("examples/z7.isa"), "z7.isa");
  z7test::write_bytes("ex.exercicio", kSecretExercise);
  fs::create_directory("turma");
  // The program sends the word at N to port 1. With N = 1 that is the 1 the open test wants; with
  // N = 12345 it is not 0CAFEH, so the hidden test ends in a wrong answer.
  z7test::write_bytes("turma/ana.asm",
                      "        .CODE\n        LDL R4, #N\n        LDH R4, #N\n        LD R1, R4\n        OUT R1, #1\n"
                      "        HLT\n        .ENDCODE\n        .DATA\nN: DB #0\n        .ENDDATA\n");
  const z7::tool::ToolRun report = corrige({"ex.exercicio", "turma"});
  ASSERT_EQ(report.status, 0) << report.err;
  // The teacher's report must quote the expected value (0CAFEH is 51966, or 51966 - 65536 = -13570
  // signed). This shows that there was something to leak; without it the searches below could pass
  // for nothing.
  ASSERT_NE(report.out.find("esperava CAFE (51966, com sinal -13570)"), std::string::npos) << report.out;
  ASSERT_EQ(corrige({"ex.exercicio", "turma", "-o", "r.txt", "--feedback", "fb"}).status, 0);
  ASSERT_EQ(corrige({"ex.exercicio", "turma/ana.asm", "--formato", "gradescope", "-o", "results.json"}).status, 0);
  for (const std::string file : {"fb/ana.txt", "results.json"}) {
    SCOPED_TRACE(file);
    const std::string text = read(file);
    // Proves that the file exists and reports the failure, which the searches for absent text
    // cannot tell.
    EXPECT_NE(text.find("resposta-errada"), std::string::npos) << text;
    // Each number is sought in decimal and in hexadecimal: 12345 is 3039H, 0BEEFH is 48879, 23456
    // is 5BA0H. The hidden test's name and its register count as data too.
    for (const std::string secret :
         {"12345", "3039", "BEEF", "48879", "CAFE", "51966", "13570", "23456", "5BA0", "segredo", "R9"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    }
  }
}

TEST(Corrige, FileNamesOfStudentsStayInTheOutputFolder) {
  const std::vector<std::string> students = {"ana", "../x",       "/etc/passwd",    "a\\b",  ".oculto",
                                             "..",  "",           "a\x01\x1b[31mb", "CON",   "com1.txt",
                                             "Ana", "joao silva", "Jos\xc3\xa9",    "fim. ", std::string(300, 'x')};
  // Same order as the students. Separators, control bytes and the bracket become "_"; a leading
  // dot gets "_" in front, so "../x" gives "_.._x"; a final dot or space becomes "_". CON and com1
  // are device names on Windows, hence their prefix. "Ana" gets "-2" because "ana" is taken on
  // file systems that ignore case, and 300 letters are cut to 100.
  const std::vector<std::string> expected = {
      "ana.txt",   "_.._x.txt",      "_etc_passwd.txt", "a_b.txt",   "_.oculto.txt",
      "_._.txt",   "_.txt",          "a___31mb.txt",    "_CON.txt",  "_com1.txt.txt",
      "Ana-2.txt", "joao silva.txt", "Jos\xc3\xa9.txt", "fim._.txt", std::string(100, 'x') + ".txt"};
  EXPECT_EQ(z7::grade::output_names(students, ".txt"), expected);
}

TEST_F(CorrigeFiles, GradescopeGivesAFileAStudentOfAFolder) {
  fs::copy_file(t7test::project_file("examples/z7.isa"), "z7.isa");
  z7test::write_bytes("ex.exercicio", kSecretExercise);
  // A folder whose name holds a tab, and one that starts with "." (not a student's: skipped).
  fs::create_directories("turma/an\ta");
  z7test::write_bytes("turma/an\ta/x.asm", "        HLT\n");
  fs::create_directories("turma/.git");
  z7test::write_bytes("turma/.git/x.asm", "        HLT\n");
  z7test::write_bytes("turma/bia.asm", "        HLT\n");
  // A folder gives one JSON file for each student, so without -o there is nowhere to put them and
  // the call counts as wrong use.
  EXPECT_EQ(corrige({"ex.exercicio", "turma", "--formato", "gradescope"}).status, 2);
  ASSERT_EQ(corrige({"ex.exercicio", "turma", "--formato", "gradescope", "-o", "notas"}).status, 0);
  EXPECT_EQ(z7test::entries("notas"), (std::set<std::string>{"an_a.json", "bia.json"}));
  // Neither the refused call nor the accepted one leaves anything else beside the inputs.
  EXPECT_EQ(z7test::entries("."), (std::set<std::string>{"ex.exercicio", "notas", "turma", "z7.isa"}));
}

TEST_F(CorrigeFiles, ExitStatusAndTheOtherForms) {
  fs::copy_file(t7test::project_file("examples/z7.isa"), "z7.isa");
  z7test::write_bytes("ex.exercicio", kSecretExercise);
  z7test::write_bytes("ruim.exercicio", "descricao: z7.isa\nteste: t\nespera-saida: 1 = x\n");
  z7test::write_bytes("sem-isa.exercicio", "descricao: falta.isa\nteste: t\n");
  // This file parses without a problem; that MULT does not exist shows only once the description
  // has been read.
  z7test::write_bytes("regra.exercicio", "descricao: z7.isa\nregra: usa MULT\nteste: t\n");
  fs::create_directory("turma");

  const z7::tool::ToolRun bad = corrige({"ruim.exercicio", "turma"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, t7test::tool_lines("ruim.exercicio:3: erro: \"x\" nao e uma palavra: escreva um decimal de -32768 "
                                        "a 65535 ou um hexadecimal com H no fim (0FFFFH)\n"));
  EXPECT_EQ(corrige({"sem-isa.exercicio", "turma"}).err,
            t7test::tool_lines("sem-isa.exercicio:1: erro: a descricao falta.isa nao abre: escreva o caminho a partir "
                               "da pasta do exercicio\n"));
  const z7::tool::ToolRun rule = corrige({"--verifica", "regra.exercicio"});
  EXPECT_EQ(rule.status, 1);
  EXPECT_EQ(rule.out, t7test::tool_lines("regra.exercicio:2: erro: a descricao nao tem a instrucao MULT: escreva o "
                                         "mnemonico como a descricao o escreve\n"));
  // A folder that does not exist is a failure of the input, status 1; the calls below are wrong
  // use of the command line, status 2.
  EXPECT_EQ(corrige({"ex.exercicio", "nao-ha"}).status, 1);
  EXPECT_EQ(corrige({"ex.exercicio"}).status, 2);
  EXPECT_EQ(corrige({"ex.exercicio", "turma", "--tarefas", "0"}).status, 2);
  // --base has a meaning only together with --semelhantes.
  EXPECT_EQ(corrige({"ex.exercicio", "turma", "--base", "b.asm"}).status, 2);
  EXPECT_EQ(corrige({"ex.exercicio", "turma", "--formato", "csv", "--semelhantes"}).status, 2);
  const z7::tool::ToolRun empty = corrige({"ex.exercicio", "turma"});
  EXPECT_EQ(empty.status, 0) << empty.err;

  z7test::write_bytes("sol.asm", "        HLT\n");
  const z7::tool::ToolRun verify = corrige({"--verifica", "ex.exercicio", "sol.asm"});
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(
      verify.out,
      t7test::tool_lines(
          "ex.exercicio: 2 testes (1 oculto(s)), 2 pontos, 0 regras, descricao z7.isa\n"
          "ex.exercicio:2: erro: a solucao sol.asm nao passa no teste \"aberto\": contrato: o teste poe palavras "
          "em N, mas o programa nao tem esse rotulo\n"
          "ex.exercicio:5: erro: a solucao sol.asm nao passa no teste \"segredo do professor\": contrato: o teste "
          "poe palavras em N, mas o programa nao tem esse rotulo\n"));
  const z7::tool::ToolRun published = corrige({"--enunciado", "ex.exercicio"});
  EXPECT_EQ(published.status, 0);
  EXPECT_EQ(published.out,
            t7test::tool_lines("descricao: z7.isa\nteste: aberto\nmemoria: N = 1\nespera-saida: 1 = 1\n"));
  // Writing the published text over its own source would destroy the hidden tests, so the command
  // refuses.
  EXPECT_EQ(corrige({"--enunciado", "ex.exercicio", "-o", "ex.exercicio"}).status, 1);
}

// The teacher's scenario: a copy in lower case with its labels and registers renamed ranks
// above two students who started from the same example, with the example given as --base
// or not, and the example's code counts for nothing with it.
TEST(Corrige, TheRealCopyRanksAboveTwoStudentsOfOneExample) {
  const std::string folder = t7test::project_file("tests/grade/turma");
  const std::string exercise = example("soma", "soma.exercicio");
  for (const bool with_base : {false, true}) {
    SCOPED_TRACE(with_base);
    std::vector<std::string> args = {exercise, folder, "--formato", "json", "--semelhantes"};
    if (with_base) args.insert(args.end(), {"--base", t7test::project_file("examples/tabela.asm")});
    const z7::tool::ToolRun run = corrige(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t pairs = run.out.find("\"semelhantes\": [");
    ASSERT_NE(pairs, std::string::npos);
    // The searched text up to its bracket is 16 characters long, so the pair must be the first
    // element of the list.
    EXPECT_EQ(run.out.find("{\"a\": \"marta\", \"b\": \"pedro\", \"nota\": 100", pairs), pairs + 16) << run.out;
    const std::size_t example_pair = run.out.find("{\"a\": \"ivo\", \"b\": \"julia\"", pairs);
    if (with_base) {
      // With the shared example given as base the pair must vanish from the list, not just rank
      // lower.
      EXPECT_EQ(example_pair, std::string::npos) << run.out;
    } else {
      EXPECT_NE(example_pair, std::string::npos) << run.out;
    }
  }
  const z7::tool::ToolRun text = corrige({exercise, folder, "--semelhantes"});
  EXPECT_NE(text.out.find("uma pista para conferir, nunca um veredito"), std::string::npos);
}

}  // namespace
