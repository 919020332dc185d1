// The grammar's rules against the assembler's own reading: every token of a large set
// (all short tokens over an alphabet of the characters that matter, random longer ones,
// literals at the edges where a value wraps) gets from the first matching rule the kind
// that classify_token gives it, for the bundled set and a set whose mnemonics hide
// registers, DB, a directive, a label definition and a constant. Also the command line.
#include "tool/grammar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/passes.hpp"
#include "tool/json.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

// The kind of the token as the assembler reads it.
TokenKind assembler_kind(const InstrList& isa, const std::string& token) {
  // The classifier gets the token in upper case, while the grammar's rules are later matched
  // against the original spelling and so have to accept both cases themselves.
  std::string upper = token;
  uppercase_source(upper);
  TextOut console;
  // A new Reporter for each token, so that failed() below speaks of this token alone.
  Reporter rep(console);
  switch (classify_token(upper, isa, rep, 1)) {
    case TC_COMMENT: return TokenKind::Comment;
    case TC_INSTRUCTION: return TokenKind::Mnemonic;
    case TC_REGISTER: return TokenKind::Register;
    case TC_LABEL_DEF: return TokenKind::LabelDef;
    case TC_ORG:
    case TC_DIRECTIVE: return TokenKind::Directive;
    case TC_DB: return TokenKind::Db;
    case TC_CONSTANT: return TokenKind::Constant;
    default: break;
  }
  // The failure is tested before the first character: a refused token that starts with
  // kConstantStart would otherwise pass for an AddressRef. front() needs a token that is not
  // empty, and probe_tokens yields no empty one.
  if (rep.failed()) return TokenKind::BadLiteral;
  return upper.front() == kConstantStart ? TokenKind::AddressRef : TokenKind::Name;
}

struct CompiledRule {
  TokenKind kind;
  std::regex whole;
};

// Keeps the order of token_rules, on which grammar_kind depends, since the first match decides.
std::vector<CompiledRule> compiled(const InstrList& isa) {
  std::vector<CompiledRule> out;
  for (const TokenRule& r : token_rules(isa)) {
    // The comment rule gets a tail that takes any characters, newlines included, because
    // grammar_kind asks a rule to match the whole token.
    out.push_back({r.kind, std::regex(r.pattern + (r.kind == TokenKind::Comment ? "[^]*" : ""))});
  }
  return out;
}

// A rule that matches only the start of the token does not count. No match at all gives nullopt,
// which the caller prints as -1.
std::optional<TokenKind> grammar_kind(const std::vector<CompiledRule>& rules, const std::string& token) {
  for (const CompiledRule& r : rules) {
    if (std::regex_match(token, r.whole)) return r.kind;
  }
  return std::nullopt;
}

// The alphabet has 21 characters, so the tokens of length 1 to 3 number 21 + 441 + 9261 = 9723.
// The random and hand-picked ones are added to these.
std::vector<std::string> probe_tokens() {
  const std::string alphabet = "#0125AFHBRDXhbx-+:;.\v";
  std::vector<std::string> tokens;
  // Each round appends every character to every token of the round before. The empty string only
  // seeds the first round and is not itself a probe.
  std::vector<std::string> layer = {""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> next;
    for (const std::string& t : layer) {
      for (char c : alphabet) next.push_back(t + c);
    }
    tokens.insert(tokens.end(), next.begin(), next.end());
    layer = std::move(next);
  }
  // A fixed seed and the raw generator output give the same tokens on each run, so a mismatch can
  // be reproduced.
  std::mt19937 random(16);
  const std::string wide = alphabet + "9CEGZr\xE9";
  for (int i = 0; i < 6000; ++i) {
    // Half of the random tokens start with # to reach the literal rules more often; with it a
    // token has up to 11 characters.
    std::string t = i % 2 == 0 ? "#" : "";
    const int length = 1 + static_cast<int>(random() % 10);
    for (int k = 0; k < length; ++k) t += wide[random() % wide.size()];
    tokens.push_back(t);
  }
  const std::string zeros7(7, '0');
  const std::string zeros31(31, '0');
  // Values around the 32-bit limit: 1 and eight zeros in hexadecimal is 2^32, whose low 32 bits
  // are 0, while F00000001 leaves 1 there. In binary, 1 and 31 zeros is 2^31, one zero more is
  // 2^32, and the last literal is 2^33 + 1.
  for (const std::string& t : {"#1" + zeros7 + "H", "#1" + zeros7 + "0H", "#F" + zeros7 + "0H", "#F" + zeros7 + "1H",
                               "#1" + zeros31 + "B", "#1" + zeros31 + "0B", "#1" + zeros31 + "01B"}) {
    tokens.push_back(t);
  }
  // Single cases that the short layers miss or that random draws may not hit: digits outside their
  // base, separators glued to a token, register numbers past R15, mnemonics and directives in
  // lower case.
  for (const char* t : {"#0000000000H", "#-0",       "#+0", "#-1",  "#12X", "#ABH", "#ABC", "#abh", "#1GH",
                        "#12B",         "R2;X",      "#5;", "R16",  "r15",  "R1:",  ":",    "ADD:", "add",
                        ".org",         ".ORG#100H", "db",  "ld.w", "x:",   "SUB",  ";NOP", "#5",   "#"}) {
    tokens.push_back(t);
  }
  return tokens;
}

void expect_rules_follow_classifier(const std::string& description) {
  InstrList isa;
  load_instruction_set_text(isa, description);
  const std::vector<CompiledRule> rules = compiled(isa);
  int mismatches = 0;
  for (const std::string& token : probe_tokens()) {
    const TokenKind expected = assembler_kind(isa, token);
    const std::optional<TokenKind> got = grammar_kind(rules, token);
    // An empty optional differs from any kind, so a token that no rule matches is a mismatch too.
    // Only the first 10 are printed, but all are counted for the check at the end.
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "token \"" << token << "\": the assembler reads kind " << static_cast<int>(expected)
                    << ", the grammar " << (got ? static_cast<int>(*got) : -1);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Grammar, RulesFollowTheClassifierForTheBundledSet) { expect_rules_follow_classifier(t7test::bundled_isa()); }

TEST(Grammar, RulesFollowTheClassifierWhenMnemonicsHideOtherClasses) {
  expect_rules_follow_classifier(z7test::read_bytes(t7test::project_file("tests/editors/hiding.isa")).value_or(""));
}

// Quotes, a backslash, a bar and every metacharacter of the regular expressions stand in
// the patterns as the bytes they are.
TEST(Grammar, MnemonicsOfMetacharactersAreEscaped) {
  const std::string description = z7test::read_bytes(t7test::project_file("tests/editors/hostile.isa")).value_or("");
  expect_rules_follow_classifier(description);
  InstrList isa;
  load_instruction_set_text(isa, description);
  const std::vector<CompiledRule> rules = compiled(isa);
  int reachable = 0;
  for (const InstrDef& def : isa) {
    const std::string name(def.Nome);
    if (static_cast<unsigned char>(name[0]) >= 0x80) continue;  // left out: no ASCII token names it
    ++reachable;
    EXPECT_EQ(grammar_kind(rules, name), TokenKind::Mnemonic) << name;
  }
  EXPECT_GE(reachable, 12);
}

// A text from outside (the description's name) stays inside the string or comment it is
// written in, in both formats: no line of its own, no control byte, valid UTF-8.
TEST(Grammar, TheDescriptionsNameStaysInItsString) {
  InstrList isa;
  load_instruction_set_text(isa, z7test::read_bytes(t7test::project_file("tests/editors/hostile.isa")).value_or(""));
  std::string controls;
  for (int c = 1; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += '\x7F';
  std::string high;
  for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
  const std::vector<std::string> names = {
      "z7.isa",
      controls,
      high,
      "x.isa\ncall writefile(['x'], 'CANARY')\n\"",
      "a\"b\\c'd|e\\u000a",
      "\xC2\x85\xE2\x80\xA8 next line and line separator",
      "(.*)[^]{2}$^?+/x/",
  };
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  for (GrammarFormat format : {GrammarFormat::TextMate, GrammarFormat::Vim}) {
    const auto plain_lines = lines(write_grammar(format, isa, "z7.isa"));
    for (const std::string& name : names) {
      SCOPED_TRACE(json_string(name));
      const std::string text = write_grammar(format, isa, name);
      EXPECT_EQ(lines(text), plain_lines);
      const std::string shown = json_string(name);
      EXPECT_NE(text.find(format == GrammarFormat::Vim
                              ? "\" Written by t7tool grammar from " + shown + ".\n"
                              : "Written by t7tool grammar from " + shown.substr(1, shown.size() - 2)),
                std::string::npos);
      // No control byte but the line ends, and the whole text is UTF-8 (json_string of it
      // keeps every byte above 0x7F as it is).
      for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << static_cast<int>(b);
      }
      const std::string as_json = json_string(text);
      EXPECT_EQ(
          std::count_if(as_json.begin(), as_json.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
          std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
      EXPECT_EQ(text.find("\xC2\x85"), std::string::npos);
    }
  }
}

TEST(Grammar, MnemonicsThatNoTokenCanNameAreLeftOut) {
  InstrList isa;
  load_instruction_set_text(isa, z7test::read_bytes(t7test::project_file("tests/editors/hiding.isa")).value_or(""));
  // If no Mnemonic rule came, this regex would stay default constructed and match nothing. The
  // three refusals below would then hold by themselves, and only the check on R2 would fail.
  std::regex mnemonic;
  for (const TokenRule& r : token_rules(isa)) {
    if (r.kind == TokenKind::Mnemonic) mnemonic = std::regex(r.pattern);
  }
  EXPECT_TRUE(std::regex_match("R2", mnemonic));
  EXPECT_FALSE(std::regex_match("SUB", mnemonic));
  EXPECT_FALSE(std::regex_match("sub", mnemonic));
  EXPECT_FALSE(std::regex_match(";NOP", mnemonic));
}

TEST(Grammar, VimPatternsUseVeryMagicGroupsAndBytes) {
  struct Case {
    const char* pattern;
    const char* vim;
  };
  // Outside brackets the group opening (?: becomes %( and an escape such as \x2E becomes %x2E.
  // Inside brackets both stay as they are, which the second and third cases show.
  const Case cases[] = {
      {"(?:[Aa]\\x2E|R1)", "%([Aa]%x2E|R1)"},
      {"[^\\x09\\x2C]+\\x3A", "[^\\x09\\x2C]+%x3A"},
      {"[(?:]0{0,7}", "[(?:]0{0,7}"},
  };
  for (const Case& c : cases) EXPECT_EQ(vim_pattern(c.pattern), c.vim) << c.pattern;
}

TEST(Grammar, CommandLine) {
  t7test::ProgramRun run = t7test::run_t7tool({"grammar", t7test::project_file("examples/z7.isa"), "--format", "vim"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("syntax match z7Mnemonic"), std::string::npos);
  // Removing each CR and putting the platform's line ends back must change nothing, so a mix of
  // line ends would fail here.
  EXPECT_EQ(run.out, t7test::tool_lines(t7test::without_cr(run.out)));  // the platform's line ends

  // Status 2 marks a wrong command line, here an unknown format and then a missing set; status 1
  // marks a set file that cannot be opened.
  run = t7test::run_t7tool({"grammar", t7test::project_file("examples/z7.isa"), "--format", "emacs"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("formato desconhecido: emacs (textmate ou vim)"), std::string::npos);

  run = t7test::run_t7tool({"grammar", "--format", "vim"});
  EXPECT_EQ(run.status, 2);
  run = t7test::run_t7tool({"grammar", "sem-arquivo.isa", "--format", "textmate"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, t7test::tool_lines("sem-arquivo.isa: erro: nao foi possivel abrir o arquivo\n"));
}

// --nome names the language: the TextMate grammar's name and scopes, the Vim items and
// syntax name (a "-" becomes "_" in an item), so that a teacher's grammar stands beside
// the bundled one. Any other name is a usage error.
TEST(Grammar, NomeNamesTheLanguage) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  struct Case {
    const char* format;
    std::vector<std::string> texts;  // each in the grammar
    const char* bundled;             // a name of the bundled language, not in it
  };
  const std::vector<Case> cases = {
      {"textmate",
       {"\"name\": \"meu-set2\"", "\"scopeName\": \"source.meu-set2\"", "\"keyword.other.mnemonic.meu-set2\"",
        "syntaxes/meu-set2.tmLanguage.json"},
       ".z7\""},
      {"vim",
       {"syntax match meu_set2Mnemonic ", "highlight default link meu_set2Comment Comment",
        "let b:current_syntax = \"meu-set2\"", "syntax/meu-set2.vim"},
       "z7Mnemonic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    t7test::ProgramRun run = t7test::run_t7tool({"grammar", isa, "--format", c.format, "--nome", "meu-set2"});
    EXPECT_EQ(run.status, 0);
    for (const std::string& text : c.texts) EXPECT_NE(run.out.find(text), std::string::npos) << text;
    EXPECT_EQ(run.out.find(c.bundled), std::string::npos);
  }
  // Without --nome, or with z7, the bundled names.
  EXPECT_EQ(t7test::run_t7tool({"grammar", isa, "--format", "vim", "--nome", "z7"}).out,
            t7test::run_t7tool({"grammar", isa, "--format", "vim"}).out);
  for (const char* bad : {"", "Meu", "9x", "-x", "meu.set", "meu set", "m\xC3\xAAu"}) {
    SCOPED_TRACE(bad);
    t7test::ProgramRun run = t7test::run_t7tool({"grammar", isa, "--format", "vim", "--nome", bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find("t7tool grammar: --nome: nome invalido: "), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The grammar that editors/vscode ships is the one the bundled set gives, byte for byte,
// and so is the Vim file beside it.
class GrammarFiles : public z7test::TempDirTest {};

TEST_F(GrammarFiles, CommittedGrammarsAreWhatTheBundledSetGives) {
  struct Case {
    const char* format;
    const char* committed;
  };
  for (const Case& c : {Case{"textmate", "editors/vscode/syntaxes/z7.tmLanguage.json"},
                        Case{"vim", "editors/vim/pack/z7/start/z7/syntax/z7.vim"}}) {
    t7test::ProgramRun run = t7test::run_t7tool(
        {"grammar", t7test::project_file("examples/z7.isa"), "--format", c.format, "-o", "out.grammar"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(z7test::read_bytes("out.grammar"), z7test::read_bytes(t7test::project_file(c.committed))) << c.committed;
  }
}

}  // namespace
}  // namespace z7::tool
