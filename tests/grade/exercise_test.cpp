// The exercise file: a well-written one read whole, and a table of files with one mistake
// each, the problem's line and its whole text (what is wrong and what to write); the text
// published without the hidden tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grade/exercise.hpp"

namespace {

using z7::grade::EndKind;
using z7::grade::ExerciseParse;
using z7::grade::parse_exercise;
using z7::grade::RuleKind;

// Hands exercise text straight to parse_exercise, without files on disk, and checks either the
// Exercise it builds or the problems it reports, each a line and a message. The first test reads a
// correct file with values in several spellings; the table then gives one mistake at a time and
// compares whole messages, so a change of wording in the parser has to be made here too. The last
// tests cover several problems in one file, raw bytes, and published_exercise, which works from
// the text together with its parse.
TEST(ExerciseFile, ReadsEveryKeyword) {
  const ExerciseParse p = parse_exercise(
      "; a comment\n"
      "exercicio: soma\n"
      "descricao: ../z7.isa   ; beside the exercise\n"
      "passos: 500\n"
      "fonte: soma.asm\n"
      "regra: usa add\n"
      "regra: nao-usa JSRD\n"
      "regra: cabe-na-imagem\n"
      "regra: no-maximo 20 palavras\n"
      "\n"
      "teste: tres palavras\n"
      "  pontos: 2\n"
      "  memoria: TABELA = 1, -2, 0FFFFh\n"
      "  memoria: 0100H = 7\n"
      "  registrador: r3 = 5\n"
      "  entrada: 3 = 5, 7\n"
      "  espera-saida: 1 = 6, 7\n"
      "  espera-ultima: 2 = 9\n"
      "  espera-memoria: prod = 21\n"
      "  espera-registrador: R15 = 1\n"
      "teste: oculto\n"
      "  OCULTO\n"
      "  passos: 9\n"
      "  fim: entrada\n");
  ASSERT_TRUE(p.ok()) << p.problems[0].line << ": " << p.problems[0].text;
  const z7::grade::Exercise& e = p.exercise;
  EXPECT_EQ(e.title, "soma");
  EXPECT_EQ(e.description, "../z7.isa");
  EXPECT_EQ(e.description_line, 3);
  EXPECT_EQ(e.steps, 500u);
  EXPECT_EQ(e.source, "soma.asm");
  ASSERT_EQ(e.rules.size(), 4u);
  EXPECT_EQ(e.rules[0].kind, RuleKind::Uses);
  // Written "add" in the file: mnemonics are kept in upper case.
  EXPECT_EQ(e.rules[0].mnemonic, "ADD");
  EXPECT_EQ(e.rules[3].text(), "no-maximo 20 palavras");
  ASSERT_EQ(e.tests.size(), 2u);
  const z7::grade::Test& t = e.tests[0];
  EXPECT_EQ(t.name, "tres palavras");
  EXPECT_EQ(t.line, 11);
  EXPECT_EQ(t.points, 2);
  EXPECT_FALSE(t.hidden);
  ASSERT_EQ(t.memory.size(), 2u);
  EXPECT_EQ(t.memory[0].target.label, "TABELA");
  // Words are stored as 16 bits without sign, so -2 becomes 65536 - 2 = 0xFFFE. The hexadecimal
  // suffix may be a small h.
  EXPECT_EQ(t.memory[0].words, (std::vector<std::uint16_t>{1, 0xFFFE, 0xFFFF}));
  // An empty label marks a target given as a number; 0100H is then the address 256.
  EXPECT_EQ(t.memory[1].target.label, "");
  EXPECT_EQ(t.memory[1].target.address, 0x100);
  // No size is asserted for these lists, so at() is used: on an empty one it throws and fails the
  // test, where [0] would be undefined.
  EXPECT_EQ(t.registers.at(0).reg, 3);
  EXPECT_EQ(t.inputs.at(0).port, 3);
  // espera-saida and espera-ultima share one list, and last_only tells them apart.
  ASSERT_EQ(t.outputs.size(), 2u);
  EXPECT_FALSE(t.outputs[0].last_only);
  EXPECT_TRUE(t.outputs[1].last_only);
  // Labels are put in upper case as well, so "prod" and "PROD" name the same place.
  EXPECT_EQ(t.expected_memory.at(0).target.label, "PROD");
  EXPECT_EQ(t.expected_registers.at(0).reg, 15);
  // A test without a step limit of its own takes the 500 of the exercise; the second test sets 9,
  // which wins over it.
  EXPECT_EQ(e.steps_of(t), 500u);
  // The word after "teste:" is just a name. What hides the test is the OCULTO line below it, which
  // may be in capitals.
  EXPECT_EQ(e.tests[1].name, "oculto");
  EXPECT_TRUE(e.tests[1].hidden);
  EXPECT_EQ(e.tests[1].end, EndKind::Input);
  EXPECT_EQ(e.steps_of(e.tests[1]), 9u);
  // 2 points from the first test plus 1 for the second, which gives none; hidden tests count
  // towards the total.
  EXPECT_EQ(e.max_points(), 3);
}

TEST(ExerciseFile, EachMistakeGetsItsLineAndWhatToWrite) {
  const std::string head = "descricao: z7.isa\nteste: t\n";
  struct Case {
    std::string text;
    int line;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {head + "esperasaida: 1 = 5\n", 3,
       "palavra-chave desconhecida \"esperasaida\": talvez espera-saida (espera-saida: 1 = 10, 20)"},
      {head + "tabela: 1\n", 3,
       "palavra-chave desconhecida \"tabela\": as do exercicio sao exercicio, descricao, passos, fonte e regra; as de "
       "um teste, teste, pontos, oculto, visivel, fim, passos, memoria, registrador, entrada, espera-saida, "
       "espera-ultima, espera-memoria e espera-registrador (docs/corrigir.md)"},
      {"descricao: z7.isa\npontos: 2\nteste: t\n", 2,
       "pontos e de um teste: escreva antes dela uma linha \"teste: NOME\""},
      {head + "fonte: soma.asm\n", 3,
       "fonte vale para o exercicio inteiro: escreva essa linha antes do primeiro \"teste:\""},
      {"descricao: a.isa\ndescricao: b.isa\nteste: t\n", 2, "descricao ja foi dado na linha 1: deixe um so"},
      {"exercicio:\ndescricao: z7.isa\nteste: t\n", 1,
       "falta o valor de exercicio: escreva por exemplo \"exercicio: soma de uma tabela\""},
      {head + "memoria: N 5\n", 3, "falta o \"=\": escreva por exemplo \"memoria: TABELA = 1, 2, 3\""},
      {head + "memoria: = 5\n", 3, "falta o que vem antes do \"=\": escreva por exemplo \"memoria: TABELA = 1, 2, 3\""},
      {head + "memoria: N = #5\n", 3, "\"#5\": escreva o valor sem o #, 5"},
      {head + "memoria: N = 70000\n", 3,
       "\"70000\" nao e uma palavra: escreva um decimal de -32768 a 65535 ou um hexadecimal com H no fim (0FFFFH)"},
      {head + "memoria: N = 1,,2\n", 3, "falta um valor: escreva por exemplo \"memoria: TABELA = 1, 2, 3\""},
      {head + "espera-saida: 1 =\n", 3, "falta um valor: escreva por exemplo \"espera-saida: 1 = 10, 20\""},
      {head + "memoria: 0ZZH = 1\n", 3,
       "\"0ZZH\" nao e um endereco: escreva um rotulo do programa (TABELA) ou um endereco em decimal ou em "
       "hexadecimal com H no fim (0100H)"},
      {head + "memoria: MINHA TABELA = 1\n", 3,
       "\"MINHA TABELA\" nao e um rotulo: escreva um nome so, sem espacos (TABELA), ou um endereco (0100H)"},
      {head + "memoria: N = 1\nmemoria: n = 2\n", 4, "N ja foi dado na linha 3: deixe um so"},
      {head + "registrador: R16 = 1\n", 3,
       "\"R16\" nao e um registrador: escreva R0 a R15, escreva por exemplo \"registrador: R1 = 5\""},
      {head + "espera-registrador: SP = 1\n", 3,
       "\"SP\" nao e um registrador: escreva R0 a R15, escreva por exemplo \"espera-registrador: R3 = 2100\""},
      {head + "entrada: 16 = 1\n", 3,
       "\"16\" nao e uma porta: escreva o numero da porta, de 0 a 15; escreva por exemplo \"entrada: 3 = 5, 7\""},
      {head + "entrada: 1 = 1\nentrada: 1 = 2\n", 4, "a porta 1 ja foi dado na linha 3: deixe um so"},
      {head + "espera-saida: 1 = 1\nespera-ultima: 1 = 2\n", 4, "a porta 1 ja foi dado na linha 3: deixe um so"},
      {head + "espera-ultima: 1 = 1, 2\n", 3,
       "espera-ultima confere uma palavra so, a ultima da porta: escreva por exemplo \"espera-ultima: 1 = 10\""},
      {"descricao: z7.isa\npassos: 0\nteste: t\n", 2,
       "\"0\" nao e um limite de passos: escreva um numero de 1 a 1000000000, escreva por exemplo \"passos: 10000\""},
      {head + "pontos: dois\n", 3,
       "\"dois\" nao sao pontos: escreva um numero inteiro de 0 a 1000000, escreva por exemplo \"pontos: 2\""},
      {head + "pontos: 1\npassos: 5\npassos: 6\n", 5, "o teste \"t\" ja tem limite de passos: deixe um so"},
      {head + "oculto: sim\n", 3, "oculto nao leva valor: escreva so \"oculto\""},
      {head + "fim: nunca\n", 3,
       "\"nunca\" nao e um fim: escreva \"fim: hlt\" (para no HLT), \"fim: entrada\" (ou num IN sem entrada) ou "
       "\"fim: passos\" (ou no limite de passos)"},
      {"descricao: z7.isa\nregra: usar ADD\nteste: t\n", 2,
       "regra desconhecida \"usar\": escreva \"regra: usa MNEMONICO\", \"regra: nao-usa MNEMONICO\", \"regra: "
       "cabe-na-imagem\" ou \"regra: no-maximo N palavras\""},
      {"descricao: z7.isa\nregra: usa\nteste: t\n", 2,
       "a regra usa nomeia uma instrucao: escreva por exemplo \"regra: usa JSRD\""},
      {"descricao: z7.isa\nregra: no-maximo 20\nteste: t\n", 2,
       "a regra no-maximo conta palavras de codigo: escreva por exemplo \"regra: no-maximo 20 palavras\""},
      {"descricao: z7.isa\nregra: cabe-na-imagem 128\nteste: t\n", 2,
       "cabe-na-imagem nao leva valor: escreva por exemplo \"regra: cabe-na-imagem\""},
      {"descricao: z7.isa\nfonte: entrega/soma.asm\nteste: t\n", 2,
       "fonte: de so o nome do arquivo, sem pasta (escreva por exemplo \"fonte: soma.asm\")"},
      {head + "teste: t\n", 3, "ja ha um teste \"t\" (linha 2): de outro nome a este"},
      {"teste: t\n", 1,
       "falta a linha \"descricao: ARQUIVO\", o conjunto de instrucoes dos programas (por exemplo \"descricao: "
       "z7.isa\", ao lado do exercicio), antes do primeiro teste"},
      {"descricao: z7.isa\n", 1,
       "o exercicio nao tem testes: escreva ao menos um, \"teste: NOME\" e abaixo dele o que confere (espera-saida: 1 "
       "= 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ExerciseParse p = parse_exercise(c.text);
    // One mistake must give one problem, without others following from it. The message is built
    // only on failure, when a list that is not empty has at least two entries, so index 1 exists
    // and shows the unwanted one.
    ASSERT_EQ(p.problems.size(), 1u) << (p.problems.empty() ? "" : p.problems[1].text);
    EXPECT_EQ(p.problems[0].line, c.line);
    EXPECT_EQ(p.problems[0].text, c.problem);
  }
}

TEST(ExerciseFile, EveryProblemOfAFileInLineOrderAndNoCrashOnBytes) {
  const ExerciseParse p = parse_exercise("teste: t\npontos: x\r\nfoo\n");
  ASSERT_EQ(p.problems.size(), 3u);
  EXPECT_EQ(p.problems[0].line, 1);  // the missing description, said at the top
  EXPECT_EQ(p.problems[1].line, 2);
  EXPECT_EQ(p.problems[2].line, 3);
  // The length is given because the text starts with a zero byte; built from the pointer alone,
  // the string would end there and be empty.
  const std::string binary("\0\xff\x01:\n=\n:\x7f;\n", 11);
  EXPECT_FALSE(parse_exercise(binary).ok());
}

TEST(ExerciseFile, PublishedWithoutTheHiddenBlocks) {
  const std::string text =
      "descricao: z7.isa\n"
      "\n"
      "teste: visivel\n"
      "memoria: N = 1\n"
      "\n"
      "; os dados secretos\n"
      "teste: secreto\n"
      "oculto\n"
      "memoria: N = 12345\n"
      "teste: outro visivel\n"
      "espera-saida: 1 = 1\n"
      "teste: secreto no fim\n"
      "oculto\n"
      "memoria: N = 54321";
  // The parse must come from this same text, since both go to published_exercise. The last hidden
  // block ends without a line feed, so cutting must also work up to the end of the text.
  const ExerciseParse p = parse_exercise(text);
  ASSERT_TRUE(p.ok());
  // The blank line and the comment above the first hidden test go with it, because such a comment
  // may give away what the test holds. The visible test that follows is kept whole.
  EXPECT_EQ(z7::grade::published_exercise(text, p.exercise),
            "descricao: z7.isa\n"
            "\n"
            "teste: visivel\n"
            "memoria: N = 1\n"
            "teste: outro visivel\n"
            "espera-saida: 1 = 1\n");
}

}  // namespace
