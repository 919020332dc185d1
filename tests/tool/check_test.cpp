// The description checker: a table of broken descriptions, each showing its finding with
// its line; descriptions that pass with no finding (the bundled one among them); and a
// file with many problems, every one reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/numbers.hpp"
#include "generated_sets.hpp"
#include "isa/description_scan.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/code_template.hpp"
#include "tool/check.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

using t7test::Dice;
using t7test::random_instruction_set;

// "$INST" on line 1, then each instruction line followed by its "$ENDFLAGS": the k-th
// instruction stands on line 2k.
std::string description(const std::vector<std::string>& instructions) {
  std::string text = "$INST\n";
  for (const std::string& i : instructions) text += i + "\n$ENDFLAGS\n";
  return text + "$ENDINST\n";
}

// Runs the checker on text held in memory and renders each finding under the made-up file name
// d.isa. The checker's order is kept, so tests that compare the result also check the order of the
// findings.
std::vector<std::string> findings_of(const std::string& text) {
  std::vector<std::string> lines;
  for (const Finding& f : check_description(text)) lines.push_back(format_finding("d.isa", f));
  return lines;
}

// A complete line of 19 fields that other cases alter one column at a time. After the mnemonic and
// the dash come Reg, Const, Label, Palvras and Clock, then the four code slots Cod1 to Cod4, the
// four slot names ord1 to ord4, and the four names camp1 to camp4 that pick slots for the output
// order.
constexpr const char* kNop = "NOP - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C";

// One row of a table test: the name only labels a failure, the text is a whole description, and an
// empty findings list means the checker must report nothing.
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
      {"integer a lone sign", description({"NOP - - 0 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Reg \"-\" nao e um numero: o carregador le 0"}},
      {"integer a lone plus", description({"NOP - 0 + 0 1 1 0 0 0 0 OP A B C OP A B C"}),
       {"d.isa:2: erro: Const \"+\" nao e um numero: o carregador le 0"}},
      {"an empty file: its missing $INST at line 1", "",
       {"d.isa:1: erro: falta a linha $INST: nenhuma instrucao e definida"}},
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
      // A forgotten $ENDFLAGS: the next instruction line is a flag line, read by nobody.
      {"instruction swallowed by the flags", std::string("$INST\n") + kNop + "\nflags: Z\n" +
           "HLT - 0 0 0 1 1 0 F F F OP A B C OP A B C\n$ENDFLAGS\n$ENDINST\n",
       {"d.isa:4: aviso: esta linha parece a instrucao HLT dentro das flags de NOP: falta $ENDFLAGS?"}},
      {"swallowed with a comment after its 19 fields", std::string("$INST\n") + kNop + "\n" +
           "ADD SOMA 2 0 0 1 2 1 -1 -1 0 OP RD RS F OP RD RS F soma\n$ENDFLAGS\n$ENDINST\n",
       {"d.isa:3: aviso: esta linha parece a instrucao ADD dentro das flags de NOP: falta $ENDFLAGS?"}},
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
      // Flag lines that do not have the shape of an instruction line: free text, an effect
      // line of more than 19 tokens, 19 fields whose name is not upper case or one of whose
      // fields 3 to 7 is not a number (Label, Reg, Clock).
      {"flag lines of other shapes",
       std::string("$INST\n") + kNop +
           "\nflags: Z N C V\nefeito: R[1] = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9   flags Z N C V\n" +
           "Add - 2 0 0 1 2 1 -1 -1 0 OP RD RS F OP RD RS F\nADD - 2 0 x 1 2 1 -1 -1 0 OP RD RS F OP RD RS F\n" +
           "ADD - x 0 0 1 2 1 -1 -1 0 OP RD RS F OP RD RS F\nADD - 2 0 0 1 x 1 -1 -1 0 OP RD RS F OP RD RS F\n" +
           "1ADD - 2 0 0 1 2 1 -1 -1 0 OP RD RS F OP RD RS F\nADD - 2 0 0 1 2 1 -1 -1 0 OP RD RS F OP RD RS\n" +
           "$ENDFLAGS\n",
       {}},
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

// Used twice: to build the expected messages and to pick the matching ones out of the checker's
// output. It must stay equal to the start of the checker's own wording, or the filter finds
// nothing and every set with shared words fails.
constexpr const char* kSharedWord = "o modelo pode dar o mesmo codigo que ";

// The shared code words found the plain way, every word against every template in file
// order: the templates that take part are the reachable, decodable ones whose line has
// no error.
std::vector<std::string> shared_words_word_by_word(const std::string& text, const std::vector<Finding>& findings) {
  InstrList isa;
  load_instruction_set_text(isa, text);
  std::set<std::int32_t> error_lines;
  for (const Finding& f : findings) {
    if (f.severity == Severity::Error) error_lines.insert(f.line);
  }
  struct Candidate {
    std::int32_t line;
    std::string nome;
    CodeTemplate t;
    std::uint32_t words = 0;
    std::size_t shown_as = SIZE_MAX;
    std::uint16_t example = 0;
  };
  std::vector<Candidate> candidates;
  const DescriptionScan scan = scan_description(text);
  std::size_t i = 0;
  for (const InstrDef& def : isa) {
    const std::int32_t line = scan.instructions.at(i++).line;
    CodeTemplate t = model_template(def);
    if (is_reachable(isa, def) && is_decodable(t) && error_lines.count(line) == 0) {
      candidates.push_back(Candidate{line, def.Nome, t});
    }
  }
  for (std::uint32_t w = 0; w <= 0xFFFF; ++w) {
    std::size_t first = SIZE_MAX;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      Candidate& cand = candidates[c];
      // The literal digits first: gives_word tests them too, only more slowly.
      if ((w & cand.t.literal_mask) != cand.t.literal_value || !gives_word(cand.t, static_cast<std::uint16_t>(w))) {
        continue;
      }
      ++cand.words;
      if (first == SIZE_MAX) {
        first = c;
      } else if (first < cand.shown_as) {
        cand.shown_as = first;
        cand.example = static_cast<std::uint16_t>(w);
      }
    }
  }
  std::vector<std::string> out;
  std::size_t first_raw = SIZE_MAX;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    Candidate& cand = candidates[c];
    if (cand.words == 0x10000) {
      cand.shown_as = first_raw;
      cand.example = 0;
      if (first_raw == SIZE_MAX) first_raw = c;
    }
    if (cand.shown_as == SIZE_MAX) continue;
    const Candidate& earlier = candidates[cand.shown_as];
    out.push_back(format_finding(
        "d.isa",
        line_finding(cand.line, Severity::Warning,
                     kSharedWord + earlier.nome + " (linha " + std::to_string(earlier.line) + "), por exemplo " +
                         hex_text(cand.example, 4) + ": o desmontador mostra " + earlier.nome)));
  }
  return out;
}

std::vector<std::string> shared_word_findings(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    if (f.message.rfind(kSharedWord, 0) == 0) out.push_back(format_finding("d.isa", f));
  }
  return out;
}

void expect_same_shared_words(const std::string& text) {
  // One run of the checker serves both sides: its shared-word findings are the result under test,
  // and its errors tell the reference search which templates to leave out. The description is
  // printed on failure, as generated sets exist nowhere else.
  std::vector<Finding> findings = check_description(text);
  EXPECT_EQ(shared_word_findings(findings), shared_words_word_by_word(text, findings)) << text;
}

// The checker finds the words that templates share group by group; on random sets it
// must report what comparing every word with every template reports. The 300 sets of the
// disassembler's round trip, in six shards that CTest can run side by side.
class SharedWords : public testing::TestWithParam<int> {};

TEST_P(SharedWords, AsWordByWordOnGeneratedSets) {
  constexpr int kSets = 300;
  constexpr int kShards = 6;
  Dice dice(7);
  for (int n = 0; n < kSets; ++n) {
    // Every shard draws all the sets and then skips those of the others. Skipping before the draw
    // would shift the random sequence, and set n would differ from shard to shard. Shard 2, for
    // example, checks sets 2, 8, 14 and so on, 50 in all.
    std::string text = random_instruction_set(dice);
    if (n % kShards != GetParam()) continue;
    SCOPED_TRACE("set " + std::to_string(n));
    expect_same_shared_words(text);
    // Stops at the first set that differs, since each failure prints a whole description.
    if (HasFailure()) return;
  }
}

// Range excludes its end, giving shards 0 to 5. It must agree with kShards in the test body: with
// fewer values some sets would go unchecked without any failure.
INSTANTIATE_TEST_SUITE_P(Check, SharedWords, testing::Range(0, 6));

// Sets drawn from a few templates, so that many give the same words: raw words before,
// between and after the others, copies of one template, templates with no word.
TEST(Check, SharedWordsAsWordByWordOnSetsWithRepeatedTemplates) {
  // Each entry is an instruction line without its mnemonic, 18 fields, so that the loop can put a
  // name of its own in front. The second and third differ only in output order and so give the
  // same words.
  const std::vector<std::string> pool = {
      "- 0 1 0 1 1 -16 0 0 0 W A B C W A B C",       "- 2 0 0 1 1 1 -1 -1 0 OP RD RS F OP RD RS F",
      "- 2 0 0 1 1 1 -1 -1 0 OP RD RS F OP RS RD F", "- 1 1 0 1 1 2 -1 -8 0 OP RD KH KL OP RD KH KL",
      "- 0 1 0 1 1 6 -12 0 0 OP A B C OP A B C",     "- 1 0 0 1 1 1 -1 0 0 OP R B C OP R R C",
      "- 0 2 0 1 1 -4 -4 0 0 A B C D A B C D",       "- 0 1 0 1 1 -8 0 -4 0 A B C D A B C D",
      "- 0 0 0 1 1 0 0 0 0 OP A B C OP A B C",       "- 4 0 0 1 1 -1 -1 -1 -1 A B C D D C B A",
      "- 0 0 0 0 1 5 0 0 0 OP A B C OP A B C",  // Palvras 0: an error, so it takes no part
  };
  Dice dice(13);
  for (int n = 0; n < 60; ++n) {
    std::string text = "$INST\n";
    const std::int64_t count = dice.in(1, 12);
    for (std::int64_t i = 0; i < count; ++i) {
      // Now and then a mnemonic defined before, which no source line can reach.
      const std::int64_t name = dice.one_in(5) ? 0 : i;
      // The name I0 repeats an earlier definition whenever i is above 0; the first instruction is
      // I0 either way. The repeated ones test that both sides leave out unreachable definitions.
      text += "I" + std::to_string(name) + " " + dice.pick(pool) + "\n$ENDFLAGS\n";
    }
    expect_same_shared_words(text + "$ENDINST\n");
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace z7::tool
