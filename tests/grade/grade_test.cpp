// The grading of one submission: each outcome on a small program, with its whole reason;
// presets written from a label over whatever the program declared there; the checks of
// the end (the last word of a port, memory, registers, the accepted stops); a large or
// binary submission graded nao-monta.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grade/exercise.hpp"
#include "grade/grade.hpp"
#include "tool_test.hpp"

namespace {

using z7::grade::Outcome;

z7::grade::Exercise exercise_of(const std::string& text) {
  z7::grade::ExerciseParse p = z7::grade::parse_exercise("descricao: z7.isa\n" + text);
  EXPECT_TRUE(p.ok()) << (p.problems.empty() ? "" : p.problems[0].text);
  return p.exercise;
}

// Builds a new Grader over the bundled set for one submission that has a source. The last field,
// empty here, is where a submission without a source carries the reason.
z7::grade::StudentResult grade(const z7::grade::Exercise& e, const std::string& source) {
  z7::grade::Grader g(e, "z7.isa", t7test::bundled_isa());
  return g.grade(z7::grade::Submission{"aluno", "aluno.asm", source, ""});
}

// Reads N and writes it to port 1, after adding what R5 holds at the start.
const std::string kEcho =
    "        .CODE\n"
    "        LDL  R4, #N\n"
    "        LDH  R4, #N\n"
    "        LD   R1, R4\n"
    "        ADD  R1, R5\n"
    "        OUT  R1, #1\n"
    "        HLT\n"
    "        .ENDCODE\n"
    "        .DATA\n"
    "N:      DB   #9\n"
    "        .ENDDATA\n";

TEST(Grade, EachOutcomeWithItsReason) {
  const z7::grade::Exercise e = exercise_of(
      "passos: 50\n"
      "regra: nao-usa SUB\n"
      "teste: t\n"
      "memoria: N = 2\n"
      "espera-saida: 1 = 2\n");
  struct Case {
    std::string source;
    Outcome outcome;
    std::string reason;
  };
  // Some programs have more than one thing wrong, which fixes what is reported first. The one with
  // SUB also sends nothing to port 1, yet the rule is the outcome; the one without N sends a wrong
  // word, yet the contract is. When two wrong words go out, the reason names the first, at step 1,
  // not the surplus. In the program without HLT, NOP fills 0000H, so N lies at 0001H and step 2
  // reaches it.
  const std::vector<Case> cases = {
      {kEcho, Outcome::Passed, ""},
      {"        LDL R1, #M\n        HLT\n", Outcome::NotAssembled, "linha 1: erro [112]: Label nao declarado. (#M)"},
      {"        .CODE\n        OUT R1, #1\n        HLT\n        .ENDCODE\n", Outcome::Contract,
       "o teste poe palavras em N, mas o programa nao tem esse rotulo"},
      {"        .CODE\n        LDL R1, #3\n        OUT R1, #1\n        HLT\n        .ENDCODE\n        .DATA\nN: DB #0\n"
       "        .ENDDATA\n",
       Outcome::WrongAnswer, "a porta 1 recebeu 0003 (3) no passo 2 (a 1a palavra); esperava 0002 (2)"},
      {"        .CODE\n        OUT R1, #2\n        HLT\n        .ENDCODE\n        .DATA\nN: DB #0\n        .ENDDATA\n",
       Outcome::WrongAnswer, "a porta 1 recebeu 0 de 1 palavras; faltou 0002 (2) (a 1a palavra)"},
      {"        .CODE\n        OUT R1, #1\n        OUT R1, #1\n        HLT\n        .ENDCODE\n        .DATA\nN: DB #0\n"
       "        .ENDDATA\n",
       Outcome::WrongAnswer, "a porta 1 recebeu 0000 (0) no passo 1 (a 1a palavra); esperava 0002 (2)"},
      {"        .CODE\nL:      NOP\n        JMPD L\n        .ENDCODE\n        .DATA\nN: DB #0\n        .ENDDATA\n",
       Outcome::NoStop, "nao parou em 50 passos: o laco das linhas 2 a 3"},
      {"        .CODE\n        IN R1, #4\n        HLT\n        .ENDCODE\n        .DATA\nN: DB #0\n        .ENDDATA\n",
       Outcome::WrongStop, "IN sem entrada na porta 4 em 0000H (linha 2), no passo 1"},
      {"        .CODE\n        NOP\n        .ENDCODE\n        .DATA\nN: DB #0\n        .ENDDATA\n", Outcome::WrongStop,
       "a execucao passou das instrucoes e chegou ao dado N em 0001H, no passo 2 (falta um HLT?)"},
      {"        .CODE\n        SUB R1, R1\n        HLT\n        .ENDCODE\n        .DATA\nN: DB #0\n        .ENDDATA\n",
       Outcome::Rule, "o programa usa SUB na linha 2 (regra \"nao-usa SUB\", linha 3 do exercicio)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const z7::grade::StudentResult r = grade(e, c.source);
    // The exercise's test has a result even when the program never ran, as when it does not
    // assemble or breaks a rule. ASSERT stops here if it does not, before tests[0] is read.
    ASSERT_EQ(r.tests.size(), 1u);
    EXPECT_EQ(r.tests[0].outcome, c.outcome) << r.tests[0].reason;
    EXPECT_EQ(r.tests[0].reason, c.reason);
    // The exercise has one test and gives it no weight of its own, so a pass is worth 1 point and
    // every other outcome 0.
    EXPECT_EQ(r.points, c.outcome == Outcome::Passed ? 1 : 0);
  }
  // The grade helper cannot express a missing source, so the Grader is used directly. With nullopt
  // as the source, the text of the last field becomes the reason of the test as well.
  z7::grade::Grader g(e, "z7.isa", t7test::bundled_isa());
  const z7::grade::StudentResult none = g.grade(z7::grade::Submission{"aluno", "", std::nullopt, "nenhum fonte"});
  EXPECT_EQ(none.whole, Outcome::NotDelivered);
  EXPECT_EQ(none.tests.at(0).outcome, Outcome::NotDelivered);
  EXPECT_EQ(none.tests.at(0).reason, "nenhum fonte");
}

TEST(Grade, NotAssembledKeepsLintsFirstErrosWithTheirAjuda) {
  const z7::grade::StudentResult r = grade(exercise_of("teste: t\nespera-saida: 1 = 1\n"),
                                           "        .CODE\n        ADD R1, R2, R3\n        JMPD FIMM\nFIM: HLT\n");
  EXPECT_EQ(r.whole, Outcome::NotAssembled);
  ASSERT_EQ(r.findings.size(), 2u);
  EXPECT_EQ(r.findings[0].line, 2);
  EXPECT_EQ(r.findings[1].line, 3);
  EXPECT_EQ(r.findings[1].text, "erro [112]: Label nao declarado. (FIMM)");
  // Guards the index below: reading help[0] of an empty list would be undefined behaviour.
  ASSERT_FALSE(r.findings[1].help.empty());
  EXPECT_EQ(r.findings[1].help[0], "nota: nomes declarados parecidos: FIM (linha 4)");
}

TEST(Grade, PresetsAndTheChecksOfTheEnd) {
  // N's word is written over the 9 the program declared; R5 given; each test starts from
  // the program as loaded again, the words and registers of the test before gone.
  const z7::grade::Exercise e = exercise_of(
      "teste: preset\nmemoria: N = 40\nregistrador: R5 = 2\nespera-saida: 1 = 42\nespera-registrador: R4 = 6\n"
      "teste: as declared\nespera-ultima: 1 = 9\nespera-memoria: N = 9\nespera-memoria: 0006H = 9\n"
      "teste: memory wrong\nespera-memoria: N = 8\n"
      "teste: register wrong\nespera-registrador: R1 = 8\n"
      "teste: last wrong\nespera-ultima: 1 = 8\n");
  // kEcho is six words of code, so N falls at 0006H, the value R4 ends with. The first test sends
  // 40 + 2 = 42. The second has no presets and must see 9 and an R5 of 0 again, and it reads the
  // same word both by label and by address. In the last three, OUT is step 5 and HLT step 6, hence
  // the steps named in their reasons.
  const z7::grade::StudentResult r = grade(e, kEcho);
  ASSERT_EQ(r.tests.size(), 5u);
  EXPECT_EQ(r.tests[0].outcome, Outcome::Passed) << r.tests[0].reason;
  EXPECT_EQ(r.tests[1].outcome, Outcome::Passed) << r.tests[1].reason;
  EXPECT_EQ(r.tests[2].reason, "N (0006H) tem 0009 (9) no fim (passo 6); esperava 0008 (8)");
  EXPECT_EQ(r.tests[3].reason, "R1 tem 0009 (9) no fim (passo 6); esperava 0008 (8)");
  EXPECT_EQ(r.tests[4].reason, "a ultima palavra da porta 1 foi 0009 (9), no passo 5; esperava 0008 (8)");
}

// The five words of code put T at 0005H and U at 0006H. The preset 1, 2 writes 1 on T and 2 on U,
// so the program, which reads U, sends 2 instead of the declared 7. The reason must give the wrong
// word first and then the overlap that explains it.
TEST(Grade, APresetThatRunsPastTheDeclaredWordsSaysSoWhenTheTestFails) {
  const z7::grade::Exercise e = exercise_of("teste: t\nmemoria: T = 1, 2\nespera-saida: 1 = 7\n");
  const z7::grade::StudentResult r =
      grade(e,
            "        .CODE\n        LDL R1, #U\n        LDH R1, #U\n        LD R2, R1\n"
            "        OUT R2, #1\n        HLT\n        .ENDCODE\n        .DATA\nT: DB #0\n"
            "U: DB #7\n        .ENDDATA\n");
  EXPECT_EQ(r.tests.at(0).reason,
            "a porta 1 recebeu 0002 (2) no passo 4 (a 1a palavra); esperava 0007 (7); as 2 palavras dadas em T passam "
            "por cima de U (o programa declarou menos palavras ali)");
}

TEST(Grade, TheStopsATestAccepts) {
  // Each turn of the loop is three steps and takes one input word, so the program never halts by
  // itself and stops at the first IN that finds no word.
  const std::string reads = "        .CODE\nL:      IN R1, #0\n        OUT R1, #1\n        JMPD L\n        .ENDCODE\n";
  // The first test accepts that stop. The second accepts only the step limit, but its single word
  // is used up in the first turn and IN fails at step 4, well before 40. The third has no fim
  // line, so it needs a halt and gets the same IN stop.
  const z7::grade::Exercise e = exercise_of(
      "passos: 40\n"
      "teste: until the input ends\nfim: entrada\nentrada: 0 = 1, 2\nespera-saida: 1 = 1, 2\n"
      "teste: cut by the steps\nfim: passos\nentrada: 0 = 5\nespera-saida: 1 = 5\n"
      "teste: halt needed\nentrada: 0 = 5\nespera-saida: 1 = 5\n");
  const z7::grade::StudentResult r = grade(e, reads);
  EXPECT_EQ(r.tests.at(0).outcome, Outcome::Passed) << r.tests[0].reason;
  EXPECT_EQ(r.tests.at(1).outcome, Outcome::WrongStop) << r.tests[1].reason;  // IN finds no input before the limit
  EXPECT_EQ(r.tests.at(2).outcome, Outcome::WrongStop);
  // The other side of the second test: this loop does reach the 40 steps, so the stop is accepted
  // and the grading goes on to the output, where the expected 5 never came.
  EXPECT_EQ(grade(e, "        .CODE\nL: JMPD L\n        .ENDCODE\n").tests.at(1).outcome, Outcome::WrongAnswer);
}

// The rules look at the code rather than at a run, and what they find is read from the
// submission's `problem`, not from a test. The source has three words of code, so the limit of 2
// fails and the limit of 3, which is inclusive, passes.
TEST(Grade, RulesOnTheCode) {
  const std::string source = "        .CODE\n        NOP\n        NOP\n        HLT\n        .ENDCODE\n";
  struct Case {
    const char* rule;
    std::string reason;
  };
  const Case cases[] = {
      {"regra: usa JSRD", "o programa nao usa JSRD (regra \"usa JSRD\", linha 2 do exercicio)"},
      {"regra: no-maximo 2 palavras",
       "o programa tem 3 palavras de codigo, mais que 2 (regra \"no-maximo 2 palavras\", linha 2 do exercicio)"},
      {"regra: no-maximo 3 palavras", ""},
      {"regra: cabe-na-imagem", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const z7::grade::StudentResult r = grade(exercise_of(std::string(c.rule) + "\nteste: t\n"), source);
    EXPECT_EQ(r.problem, c.reason);
  }
  const z7::grade::StudentResult far =
      grade(exercise_of("regra: cabe-na-imagem\nteste: t\n"), "        .ORG #80H\n" + source);
  EXPECT_EQ(far.problem,
            "a palavra de codigo da linha 3 fica em 0080H, fora das 128 palavras da imagem (regra \"cabe-na-imagem\", "
            "linha 2 do exercicio)");
}

TEST(Grade, ALargeOrBinarySubmissionDoesNotAssemble) {
  const z7::grade::Exercise e = exercise_of("teste: t\nespera-saida: 1 = 1\n");
  const std::string line = "        NOP\n";
  // Lines of 12 bytes are added until 10 MiB is reached, which ends at 873814 lines and 10485768
  // bytes, about ten times the limit named in the reason.
  std::string big;
  while (big.size() < std::size_t{10} << 20) big += line;
  std::string binary = "        .CODE\n        NOP\n";
  for (std::size_t i = 0; i < 4096; ++i) binary += static_cast<char>((i * 2654435761u) >> 13);
  struct Case {
    std::string source;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {big, "o fonte tem " + std::to_string(big.size()) + " bytes, mais que o limite de 1048576 de um fonte corrigido"},
      {binary, "o fonte nao e texto: tem o byte 00H na linha 3 (um arquivo binario?)"},
      {line + "\x1A" + line, "o fonte nao e texto: tem o byte 1AH na linha 2 (um arquivo binario?)"},
  };
  // Both kinds of refusal show in `whole` and `problem`. The source graded after this loop sends
  // nothing to port 1, so its `whole` of Passed speaks of the submission being accepted, not of
  // its test.
  for (const Case& c : cases) {
    const z7::grade::StudentResult r = grade(e, c.source);
    EXPECT_EQ(r.whole, Outcome::NotAssembled);
    EXPECT_EQ(r.problem, c.problem);
  }
  // An end-of-file byte at the very end, as old editors leave it, is text.
  EXPECT_EQ(grade(e, line + "\x1A").whole, Outcome::Passed);
}

TEST(Grade, TheEntryFromTexts) {
  const std::string isa = t7test::bundled_isa();
  // The second student delivered nothing but must still have an entry in the result, in the same
  // position as in this list.
  const std::vector<z7::grade::Submission> class_of_two = {{"ana", "ana.asm", kEcho, ""},
                                                           {"bia", "", std::nullopt, "nenhum fonte"}};
  const z7::grade::TextGrading g =
      z7::grade::grade_texts("descricao: z7.isa\nteste: t\nespera-saida: 1 = 9\n", "z7.isa", isa, class_of_two);
  EXPECT_TRUE(g.problems.empty());
  ASSERT_EQ(g.result.students.size(), 2u);
  EXPECT_EQ(g.result.students[0].points, 1);
  EXPECT_EQ(g.result.students[1].whole, Outcome::NotDelivered);
  // The same kind of exercise without its descricao line has exactly one problem.
  EXPECT_EQ(z7::grade::grade_texts("teste: t\n", "z7.isa", isa, class_of_two).problems.size(), 1u);
  // Here the exercise itself is well formed and the set's description is not: the effect's
  // parenthesis is never closed. Those errors come back in their own list, and no student is
  // graded.
  const z7::grade::TextGrading broken = z7::grade::grade_texts(
      "descricao: x.isa\nteste: t\n", "x.isa",
      "$INST\nHLT - 0 0 0 1 1  0 F F F  OP A B C  OP A B C\nefeito: hlt(\n$ENDFLAGS\n$ENDINST\n", class_of_two);
  EXPECT_FALSE(broken.description_errors.empty());
  EXPECT_TRUE(broken.result.students.empty());
}

// The page's bound on each run: a test's limit above it is cut to it, one below it kept.
TEST(Grade, TheEntryFromTextsBoundsEachRun) {
  const std::string loop = "        .CODE\nL:      JMPD L\n        .ENDCODE\n";
  // The last argument, 100, is the bound. The first test inherits the exercise's 1000000000 steps
  // and is cut to 100; the second sets its own 50 and keeps it. Without the cut, this endless loop
  // would run for the full billion.
  const z7::grade::TextGrading g =
      z7::grade::grade_texts("descricao: z7.isa\npassos: 1000000000\nteste: longo\nteste: curto\npassos: 50\n",
                             "z7.isa", t7test::bundled_isa(), {{"ana", "ana.asm", loop, ""}}, 100);
  ASSERT_EQ(g.result.students.size(), 1u);
  ASSERT_EQ(g.exercise.tests.size(), 2u);
  // The limits are read from the exercise that came back with the grading, so the cut must show
  // there too and not just in the runs.
  EXPECT_EQ(g.exercise.steps_of(g.exercise.tests[0]), 100u);
  EXPECT_EQ(g.exercise.steps_of(g.exercise.tests[1]), 50u);
  for (const z7::grade::TestResult& r : g.result.students[0].tests) EXPECT_EQ(r.outcome, Outcome::NoStop);
  EXPECT_NE(g.result.students[0].tests[0].reason.find("100 passos"), std::string::npos)
      << g.result.students[0].tests[0].reason;
}

TEST(Grade, ChoosesTheSourceOfAFolder) {
  z7::grade::Exercise named = exercise_of("fonte: Soma.asm\nteste: t\n");
  z7::grade::Exercise unnamed = exercise_of("teste: t\n");
  struct Case {
    const z7::grade::Exercise* exercise;
    std::vector<std::string> files;
    std::optional<std::size_t> chosen;
    std::string missing;
  };
  const std::vector<Case> cases = {
      {&unnamed, {"a.asm"}, 0, ""},
      {&unnamed, {}, std::nullopt, "nenhum fonte .asm entregue"},
      {&unnamed,
       {"a.asm", "b.asm"},
       std::nullopt,
       "2 fontes .asm e o exercicio nao diz qual corrigir (fonte: NOME.asm)"},
      {&named, {"rascunho.asm", "soma.ASM"}, 1, ""},
      {&named, {"a.asm", "b.asm"}, std::nullopt, "2 fontes .asm e nenhum e Soma.asm"},
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so a successful choice must leave it empty and no earlier
    // reason can show through.
    std::string missing;
    EXPECT_EQ(z7::grade::choose_source(*c.exercise, c.files, missing), c.chosen);
    EXPECT_EQ(missing, c.missing);
  }
  // The extension counts in either case, but it must end the name and have something before it.
  EXPECT_TRUE(z7::grade::is_source_name("x.ASM"));
  EXPECT_FALSE(z7::grade::is_source_name(".asm"));
  EXPECT_FALSE(z7::grade::is_source_name("x.asm.txt"));
}

}  // namespace
