// The description checker: a table of broken descriptions, each showing its finding with
// its line; descriptions that pass with no finding (the bundled one among them); and a
// file with many problems, every one reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/check_description.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

// "$INST" on line 1, then each instruction line followed by its "$ENDFLAGS": the k-th
// instruction stands on line 2k.
std::string description(const std::vector<std::string>& instructions) {
  std::string text = "$INST\n";
  for (const std::string& i : instructions) text += i + "\n$ENDFLAGS\n";
  return text + "$ENDINST\n";
}

std::vector<std::string> findings_of(const std::string& text) {
  std::vector<std::string> lines;
  for (const Finding& f : check_description(text)) lines.push_back(format_finding("d.isa", f));
  return lines;
}

constexpr const char* kNop = "NOP - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C";

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> findings;
};

TEST(Check, EachBrokenDescriptionShowsItsFinding) {
  // clang-format off
  const std::vector<Case> cases = {
      // Errors.
      {"short line", description({"NOP - 0 0 0 1 1 0 0 0 0 OP A B C OP A B"}),
       {"d.isa:2: erro: linha de instrucao com 18 campos, e nao 19: o carregador completa os que faltam com "
        "textos vazios e zeros"}},
      {"integer not a number", description({"NOP - 0 0 x 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Label \"x\" nao e um numero: o carregador le 0"}},
      {"integer with trailing letters", description({"NOP - 0 0 0 1 4c 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Clock \"4c\" nao e um numero: o carregador le 4"}},
      {"Palvras not a number is not also below 1", description({"NOP - 0 0 0 p 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Palvras \"p\" nao e um numero: o carregador le 0"}},
      {"Cod a letter", description({"NOP - 0 0 0 1 1 0 G 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Cod2 \"G\" nao e um digito hexadecimal nem um marcador de operando (-1, -4, -8, -12, -16)"}},
      {"Cod a lower-case digit", description({"NOP - 0 0 0 1 1 0 0 a 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Cod3 \"a\" nao e um digito hexadecimal nem um marcador de operando (-1, -4, -8, -12, -16)"}},
      {"Cod two digits", description({"NOP - 0 0 0 1 1 0 0 0 00 OP A B C OP A B C"}),
       {"d.isa:2: erro: Cod4 \"00\" nao e um digito hexadecimal nem um marcador de operando (-1, -4, -8, -12, -16)"}},
      {"-12 in slot 3", description({"K - 0 0 0 1 1 1 0 -12 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: o marcador -12 em Cod3 nunca e preenchido: -12 so vale nos slots 1 e 2"}},
      {"-8 in slot 4", description({"K - 0 0 0 1 1 1 0 0 -8 OP A B C OP A B C"}),
       {"d.isa:2: erro: o marcador -8 em Cod4 nunca e preenchido: -8 so vale nos slots 1 a 3"}},
      {"-16 in slot 2", description({"K - 0 0 0 1 1 1 -16 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: o marcador -16 em Cod2 nunca e preenchido: -16 so vale no slot 1"}},
      {"camp naming no slot", description({"NOP - 0 0 0 1 1 0 0 0 0 OP A B C OP A XX C"}),
       {"d.isa:2: erro: camp3 \"XX\" nao nomeia nenhum slot (ord1 a ord4): a montagem da o erro 119"}},
      {"Palvras below 1", description({"NOP - 0 0 0 0 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Palvras 0: uma instrucao ocupa pelo menos uma palavra"}},
      {"block without $ENDFLAGS", std::string("$INST\n") + kNop + "\nflags: Z\n",
       {"d.isa:2: erro: o bloco de NOP nao termina com $ENDFLAGS antes do fim do arquivo"}},
      {"no $INST line", std::string("comentario\n") + kNop + "\n$ENDFLAGS\n",
       {"d.isa:3: erro: falta a linha $INST: nenhuma instrucao e definida"}},
      // Warnings.
      {"lower-case mnemonic", description({"nop - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: o mnemonico \"nop\" tem letras minusculas e nunca e encontrado: o fonte passa a maiusculas"}},
      {"mnemonic defined twice", description({kNop, "NOP - 0 0 0 1 1 0 F F F OP A B C OP A B C"}),
       {"d.isa:4: aviso: o mnemonico NOP ja foi definido na linha 2: esta definicao nunca e usada"}},
      {"register name", description({"R1 - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: o mnemonico R1 e um nome de registrador: no fonte ele passa a ser esta instrucao"}},
      {".ORG", description({".ORG - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: o mnemonico .ORG e a diretiva .ORG: no fonte ela passa a ser esta instrucao"}},
      {"DB", description({"DB - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: o mnemonico DB e DB: no fonte ele passa a ser esta instrucao"}},
      {"starts with a dot", description({".CODE - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: o mnemonico .CODE comeca com \".\", como as diretivas: no fonte passa a ser esta "
        "instrucao"}},
      {"starts with a semicolon", description({";X - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: o mnemonico ;X comeca com \";\": no fonte e sempre um comentario, e a instrucao nunca e "
        "encontrada"}},
      {"more registers than -1 slots", description({"ADD - 3 0 0 1 1 1 -1 -1 0 OP RD RS F OP RD RS F"}),
       {"d.isa:2: aviso: Reg = 3, mas o modelo so recebe 2 registradores: 1 registrador fica sem lugar"}},
      // An unfilled placeholder stays in the code text, which the HEX writer refuses.
      {"fewer registers than -1 slots", description({"ADD - 1 0 0 1 1 1 -1 -1 0 OP RD RS F OP RD RS F"}),
       {"d.isa:2: aviso: Reg = 1 deixa 1 marcador -1 sem preencher",
        "d.isa:2: aviso: o codigo montado seria \"10-10\", e nao quatro digitos hexadecimais: a montagem da o "
        "erro 105 ao gravar o .hex"}},
      {"-1 slot that a constant field covers", description({"LDX - 0 1 0 1 1 -8 -1 0 0 OP A B C OP A B C"}),
       {"d.isa:2: aviso: Reg = 0, mas o modelo tem 1 marcador -1"}},
      {"more constants than fields", description({"ADDI - 1 2 0 1 1 4 -1 0 -4 OP RD F K OP RD F K"}),
       {"d.isa:2: aviso: Const = 2, mas o modelo so recebe 1 constante: 1 constante fica sem lugar"}},
      {"fewer constants than fields", description({"ADDI - 1 0 0 1 1 4 -1 0 -4 OP RD F K OP RD F K"}),
       {"d.isa:2: aviso: Const = 0 deixa 1 campo de constante (-4) sem preencher",
        "d.isa:2: aviso: o codigo montado seria \"400-4\", e nao quatro digitos hexadecimais: a montagem da o "
        "erro 105 ao gravar o .hex"}},
      // One constant fills one field of each kind: both fields get the same value.
      {"one constant for two fields", description({"MIX - 0 1 0 1 1 1 -8 0 -4 OP A B C OP A B C"}),
       {"d.isa:2: aviso: Const = 1, mas o modelo tem 2 campos de constante"}},
      {"two templates share words",
       description({"A - 1 0 0 1 1 1 -1 0 0 OP R B C OP R B C", "B - 1 0 0 1 1 1 0 -1 0 OP B R C OP B R C"}),
       {"d.isa:4: aviso: o modelo pode dar o mesmo codigo que A (linha 2), por exemplo 1000: o desmontador "
        "mostra A"}},
      {"three templates share words: each later one is shown as the first",
       description({"A - 1 0 0 1 1 1 -1 0 0 OP R B C OP R B C", "B - 1 0 0 1 1 1 0 -1 0 OP B R C OP B R C",
                    "C - 0 1 0 1 1 1 0 0 -4 OP B C K OP B C K"}),
       {"d.isa:4: aviso: o modelo pode dar o mesmo codigo que A (linha 2), por exemplo 1000: o desmontador "
        "mostra A",
        "d.isa:6: aviso: o modelo pode dar o mesmo codigo que A (linha 2), por exemplo 1000: o desmontador "
        "mostra A"}},
      {"same words only through the output order",
       description({"A - 2 0 0 1 1 1 -1 -1 0 OP X Y C OP X Y C", "B - 2 0 0 1 1 1 -1 -1 0 OP X Y C OP Y X C"}),
       {"d.isa:4: aviso: o modelo pode dar o mesmo codigo que A (linha 2), por exemplo 1000: o desmontador "
        "mostra A"}},
      {"a raw word before the others hides them",
       description({"W - 0 1 0 1 1 -16 0 0 0 W A B C W A B C", kNop}),
       {"d.isa:4: aviso: o modelo pode dar o mesmo codigo que W (linha 2), por exemplo 0000: o desmontador "
        "mostra W"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findings_of(c.text), c.findings);
  }
}

TEST(Check, SoundDescriptionsHaveNoFinding) {
  const std::vector<Case> cases = {
      {"the bundled description", t7test::bundled_isa(), {}},
      // A raw data word after the others is what the disassembler falls back on.
      {"a raw word after the others", description({kNop, "W - 0 1 0 1 1 -16 0 0 0 W A B C W A B C"}), {}},
      {"literal digits tell the templates apart",
       description({"A - 1 0 0 1 1 1 -1 0 0 OP R B C OP R B C", "B - 1 0 0 1 1 1 -1 0 1 OP R B C OP R B C"}),
       {}},
      {"no $ENDINST, CR LF, flag lines and tokens after the 19th",
       "pre\r\n$INST\r\nNOP - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C comentario\r\nflags\r\n$ENDFLAGS\r\n",
       {}},
      {"no instruction at all", "$INST\n$ENDINST\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findings_of(c.text), c.findings);
  }
}

// Every problem is reported, in line order, not just the first; lines count as the loader
// reads them (the preamble and the flag lines included).
TEST(Check, ReportsEveryProblemWithItsLine) {
  const std::string text =
      "Conjunto com defeitos\n"
      "$INST\n"
      "ADD - 2 0 0 1 1 1 -1 -1 0 OP RD RS F OP RD RS F\n"
      "flags: Z N\n"
      "$ENDFLAGS\n"
      "add - 2 0 0 1 1 1 -1 -1 1 OP RD RS F OP RD RS F\n"
      "$ENDFLAGS\n"
      "JMPD - 0 1 1 0 3 6 0 -12 0 OP D1 D2 D3 OP D1 D2 D3\n"
      "$ENDFLAGS\n"
      "ADD - 2 0 0 1 1 1 -1 -1 2 OP RD RS F OP RD RS F\n"
      "$ENDFLAGS\n"
      "\n"
      "flags of an instruction line that is empty\n";
  EXPECT_EQ(findings_of(text),
            (std::vector<std::string>{
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line of output, split in two literals
                "d.isa:6: aviso: o mnemonico \"add\" tem letras minusculas e nunca e encontrado: o fonte passa a "
                "maiusculas",
                "d.isa:8: erro: Palvras 0: uma instrucao ocupa pelo menos uma palavra",
                "d.isa:8: erro: o marcador -12 em Cod3 nunca e preenchido: -12 so vale nos slots 1 e 2",
                "d.isa:10: aviso: o mnemonico ADD ja foi definido na linha 3: esta definicao nunca e usada",
                "d.isa:12: erro: linha de instrucao com 0 campos, e nao 19: o carregador completa os que faltam com "
                "textos vazios e zeros",
                "d.isa:12: erro: o bloco desta instrucao nao termina com $ENDFLAGS antes do fim do arquivo",
            }));
}

}  // namespace
}  // namespace z7::tool
