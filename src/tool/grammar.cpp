// The highlighting grammars. Nothing of the assembler's reading is written down twice
// here: the separators, the classes and their order, the registers and the folding of
// letters come from the core's text layer and pass 1, and the literal rules (base letters,
// digits, signs, where a value wraps to a zero that is no number) are found by asking
// parse_constant about small probe literals. Reads an InstrList; writes grammar text.
#include "tool/grammar.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "passes/passes.hpp"
#include "tool/json.hpp"

namespace z7::tool {

namespace {

using CharSet = std::set<unsigned char>;

bool is_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string hex_escape(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
  return buffer;
}

std::string literal_char(unsigned char c) { return is_alnum(c) ? std::string(1, static_cast<char>(c)) : hex_escape(c); }

// Every byte (but NUL) that the source's folding turns into a member of `set`.
CharSet folded(const CharSet& set) {
  CharSet out;
  for (int b = 1; b < 256; ++b) {
    std::string s(1, static_cast<char>(b));
    uppercase_source(s);
    if (set.count(static_cast<unsigned char>(s[0])) != 0) out.insert(static_cast<unsigned char>(b));
  }
  return out;
}

CharSet folded(unsigned char c) { return folded(CharSet{c}); }

CharSet complement(const CharSet& set) {
  CharSet out;
  for (int b = 1; b < 256; ++b) {
    if (set.count(static_cast<unsigned char>(b)) == 0) out.insert(static_cast<unsigned char>(b));
  }
  return out;
}

CharSet minus(CharSet a, const CharSet& b) {
  for (unsigned char c : b) a.erase(c);
  return a;
}

CharSet united(CharSet a, const CharSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A [...] set; written as the negation of its complement when that is shorter. Runs of
// three or more digits or letters of one kind become ranges.
std::string char_class(const CharSet& set) {
  auto members = [](const CharSet& s) {
    std::string out;
    for (auto it = s.begin(); it != s.end();) {
      unsigned char first = *it;
      unsigned char last = first;
      auto kind = [](unsigned char c) { return c <= '9' ? 0 : c <= 'Z' ? 1 : 2; };
      auto next = std::next(it);
      while (is_alnum(first) && next != s.end() && *next == last + 1 && is_alnum(*next) && kind(*next) == kind(first)) {
        last = *next++;
      }
      if (last - first >= 2) {
        out += literal_char(first) + "-" + literal_char(last);
        it = next;
      } else {
        out += literal_char(first);
        ++it;
      }
    }
    return out;
  };
  const CharSet rest = complement(set);
  if (rest.size() < set.size()) return "[^" + members(rest) + "]";
  if (set.size() == 1) return literal_char(*set.begin());
  return "[" + members(set) + "]";
}

// A text as the source may spell it: each letter in either case.
std::string folded_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    const CharSet f = folded(static_cast<unsigned char>(c));
    out += f.size() == 1 ? literal_char(*f.begin()) : char_class(f);
  }
  return out;
}

std::string alternatives(const std::vector<std::string>& list) {
  std::string out = "(?:";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i == 0 ? "" : "|") + list[i];
  return out + ")";
}

// The literal rules, as parse_constant answers probe literals (each without a "#").
class LiteralProbe {
 public:
  std::optional<std::int32_t> value(const std::string& digits) {
    rep_.error_flag = 0;
    std::optional<std::int32_t> v = parse_constant(std::string(1, kConstantStart) + digits, rep_, 0);
    return v;
  }
  // An invalid digit was reported, not merely "no number".
  bool rejected(const std::string& digits) {
    const std::size_t before = rep_.reports().size();
    value(digits);
    return rep_.reports().size() != before;
  }

 private:
  TextOut console_;
  Reporter rep_{console_};
};

// The characters a token can hold: everything but the separators (and NUL).
CharSet token_chars() {
  CharSet out;
  for (int b = 1; b < 256; ++b) {
    if (!is_separator(static_cast<char>(b))) out.insert(static_cast<unsigned char>(b));
  }
  return out;
}

std::string repeat(const std::string& atom, int min, int max) {
  return atom + "{" + std::to_string(min) + "," + std::to_string(max) + "}";
}

// The three kinds of "#" token: accepted literals, literals with a digit of the wrong
// base, and the rest.
struct LiteralPatterns {
  std::string constant;
  std::string bad;
};

LiteralPatterns literal_patterns() {
  LiteralProbe probe;
  const CharSet token = token_chars();
  const std::string any = char_class(token) + "*";

  // Base letters: a last character that makes "10" neither ten nor a decimal 10c.
  std::map<unsigned char, std::int32_t> bases;
  for (unsigned char c : token) {
    std::optional<std::int32_t> v = probe.value("10" + std::string(1, static_cast<char>(c)));
    if (v && *v != 10 && (*v < 100 || *v > 109)) bases[c] = *v;
  }
  CharSet base_letters;
  for (const auto& [letter, base] : bases) base_letters.insert(letter);

  // The decimal digits, the zero, and what may stand before them.
  CharSet decimal;
  CharSet nonzero;
  unsigned char zero = 0;
  for (unsigned char c : minus(token, base_letters)) {
    std::optional<std::int32_t> v = probe.value(std::string(1, static_cast<char>(c)));
    if (!v || *v < 0 || *v > 9) continue;
    decimal.insert(c);
    if (*v == 0) zero = c;
    if (*v != 0) nonzero.insert(c);
  }
  CharSet white;
  CharSet signs;
  for (unsigned char c : minus(token, united(decimal, base_letters))) {
    const std::string one(1, static_cast<char>(c));
    std::optional<std::int32_t> v = probe.value(one + "1");
    if (!v || (*v != 1 && *v != -1)) continue;
    std::optional<std::int32_t> twice = probe.value(one + one + "1");
    (twice && *twice == 1 ? white : signs).insert(c);
  }

  const std::string zeros = char_class(folded(zero)) + "*";
  std::vector<std::string> constants;
  std::vector<std::string> bad;
  for (const auto& [letter, base] : bases) {
    const std::string suffix(1, static_cast<char>(letter));
    CharSet digits;
    CharSet nonzero_digits;
    for (unsigned char c : token) {
      const std::string d(1, static_cast<char>(c));
      std::optional<std::int32_t> v = probe.value(d + suffix);
      if (!v) continue;
      digits.insert(c);
      if (*v != 0) nonzero_digits.insert(c);
    }
    // A one followed by that many zeros wraps to zero, which is then no number.
    int wrap = 0;
    const std::string one(1, static_cast<char>(nonzero_digits.empty() ? zero : *nonzero_digits.begin()));
    for (int n = 1; n <= 64 && wrap == 0 && !nonzero_digits.empty(); ++n) {
      std::string literal = one;
      literal.append(static_cast<std::size_t>(n), static_cast<char>(zero)).append(suffix);
      if (!probe.value(literal)) wrap = n;
    }
    const std::string digit = char_class(folded(digits));
    const std::string end = char_class(folded(letter));
    if (wrap == 0) {
      constants.push_back(std::string(digit).append("*").append(end));
    } else {
      const std::string last_nonzero = char_class(folded(nonzero_digits));
      constants.push_back(std::string("(?:")
                              .append(zeros)
                              .append("|")
                              .append(digit)
                              .append("*")
                              .append(last_nonzero)
                              .append(repeat(char_class(folded(zero)), 0, wrap - 1))
                              .append(")")
                              .append(end));
    }
    // A character that is no digit of the base, anywhere before the base letter.
    if (probe.rejected("Z" + suffix) || probe.rejected(";" + suffix)) {
      bad.push_back(std::string(any).append(char_class(minus(token, folded(digits)))).append(any).append(end));
    }
  }
  // Decimal: zeros alone, or a digit text with a digit other than zero, after white space
  // and a sign, and then anything that does not end in a base letter.
  std::string decimal_text = white.empty() ? "" : char_class(white) + "*";
  if (!signs.empty()) decimal_text += char_class(signs) + "?";
  const std::string dec = char_class(decimal);
  decimal_text += dec + "*" + char_class(nonzero) + dec + "*";
  decimal_text += "(?:" + any + char_class(minus(token, folded(base_letters))) + ")?";
  constants.push_back(zeros);
  constants.push_back(decimal_text);

  const std::string hash = literal_char(static_cast<unsigned char>(kConstantStart));
  LiteralPatterns out;
  out.constant = hash + alternatives(constants);
  if (!bad.empty()) out.bad = hash + alternatives(bad);
  return out;
}

// The mnemonics a source token can name: those that are their own folded form and that
// the classifier takes for an instruction, in the order of the set.
std::vector<std::string> reachable_mnemonics(const InstrList& instr_list) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  TextOut console;
  Reporter rep(console);
  for (const InstrDef& def : instr_list) {
    const std::string nome(def.Nome);
    std::string upper = nome;
    uppercase_source(upper);
    if (nome.empty() || upper != nome || !seen.insert(nome).second) continue;
    bool printable = true;
    for (char c : nome) printable = printable && c > ' ' && c < 0x7F;
    if (!printable || classify_token(nome, instr_list, rep, 0) != TC_INSTRUCTION) continue;
    out.push_back(folded_text(nome));
  }
  return out;
}

std::string register_pattern() {
  std::vector<std::string> names;
  for (int n = 0; n < 100; ++n) {
    const std::string name = "R" + format_number(n, 10);
    if (register_number(name) == n) names.push_back(folded_text(name));
  }
  return alternatives(names);
}

// The names of a kind of token: its TextMate scope and Vim syntax item, each before the
// language's name is added ("comment.line.semicolon" + ".z7", "z7" + "Comment"), and the
// Vim group it links to.
struct KindNames {
  TokenKind kind;
  const char* scope;  // TextMate
  const char* item;   // Vim syntax item
  const char* group;  // Vim group it links to
};

// clang-format off
constexpr std::array<KindNames, 10> kKindNames = {{
    {TokenKind::Comment,    "comment.line.semicolon",         "Comment",    "Comment"},
    {TokenKind::Mnemonic,   "keyword.other.mnemonic",         "Mnemonic",   "Statement"},
    {TokenKind::Register,   "variable.language.register",     "Register",   "Identifier"},
    {TokenKind::LabelDef,   "entity.name.label",              "LabelDef",   "Label"},
    {TokenKind::Directive,  "keyword.control.directive",      "Directive",  "PreProc"},
    {TokenKind::Db,         "keyword.control.directive.db",   "Db",         "PreProc"},
    {TokenKind::Constant,   "constant.numeric",               "Constant",   "Number"},
    {TokenKind::BadLiteral, "invalid.illegal.numeric",        "BadLiteral", "Error"},
    {TokenKind::AddressRef, "variable.other.label.address",   "AddressRef", "Identifier"},
    {TokenKind::Name,       "variable.other.label",           "Name",       "Identifier"},
}};
// clang-format on

const KindNames& names_of(TokenKind kind) {
  for (const KindNames& k : kKindNames) {
    if (k.kind == kind) return k;
  }
  return kKindNames.back();
}

std::string scope_of(TokenKind kind, std::string_view language) {
  return joined({names_of(kind).scope, ".", language});
}

// A Vim group name holds letters, digits and "_": a "-" of the language's name becomes "_".
std::string item_of(TokenKind kind, std::string_view language) {
  std::string item(language);
  std::replace(item.begin(), item.end(), '-', '_');
  return item + names_of(kind).item;
}

// The token boundaries: no token character just before, none just after.
struct Boundaries {
  std::string before;
  std::string after;
};

Boundaries boundaries(GrammarFormat format) {
  const std::string token = char_class(token_chars());
  if (format == GrammarFormat::TextMate) return {"(?<!" + token + ")", "(?!" + token + ")"};
  // A look-behind of at most four bytes: one character of any encoding.
  const std::string vim = vim_pattern(token);
  return {"%(" + vim + ")@4<!", "%(" + vim + ")@!"};
}

std::string textmate_grammar(const std::vector<TokenRule>& rules, std::string_view description_name,
                             std::string_view language) {
  const Boundaries b = boundaries(GrammarFormat::TextMate);
  std::string out = "{\n";
  out += "  \"name\": " + json_string(language) + ",\n";
  out += "  \"scopeName\": " + json_string(joined({"source.", language})) + ",\n";
  out += "  \"fileTypes\": [\"asm\", \"ASM\"],\n";
  std::string comment = "Written by t7tool grammar from " + std::string(description_name) +
                        ": each token is tried against the rules in the assembler's order of tests.";
  if (language != kDefaultLanguage) comment += joined({" Save it as syntaxes/", language, ".tmLanguage.json."});
  out += "  \"comment\": " + json_string(comment) + ",\n";
  out += "  \"patterns\": [\n";
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const TokenRule& r = rules[i];
    const std::string regex = b.before + r.pattern + (r.kind == TokenKind::Comment ? ".*" : b.after);
    out += "    {\"name\": " + json_string(scope_of(r.kind, language)) + ", \"match\": " + json_string(regex) + "}";
    out += i + 1 < rules.size() ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

std::string vim_syntax(const std::vector<TokenRule>& rules, std::string_view description_name,
                       std::string_view language) {
  const Boundaries b = boundaries(GrammarFormat::Vim);
  std::string out;
  out += joined({"\" Vim syntax file for ", language, " assembly sources\n"});
  // The name comes from outside: as a JSON string it holds no line end nor any other
  // control byte, so it stays inside this comment line whatever it is. The language's
  // name is of letters, digits, "_" and "-" alone.
  out += "\" Written by t7tool grammar from " + json_string(description_name) + ".\n";
  if (language != kDefaultLanguage) {
    out += joined({"\" Save it as syntax/", language, ".vim of a Vim package (pack/", language, "/start/", language,
                   "/),\n\" with ftdetect/", language, ".vim beside it setting filetype=", language, ".\n"});
  }
  out += "\" Each token is tried against the rules in the assembler's order of tests; in Vim\n";
  out += "\" the item defined last wins among those that start at the same place.\n";
  out += "if exists(\"b:current_syntax\")\n  finish\nendif\n\n";
  out += "syntax case match\n";
  for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
    const std::string body = vim_pattern(it->pattern);
    const std::string regex = "\\v" + b.before + body + (it->kind == TokenKind::Comment ? ".*" : b.after);
    out += "syntax match " + item_of(it->kind, language) + " /" + regex + "/\n";
  }
  out += "\n";
  std::set<std::string> linked;
  for (const TokenRule& r : rules) {
    if (!linked.insert(names_of(r.kind).item).second) continue;
    out += "highlight default link " + item_of(r.kind, language) + " " + names_of(r.kind).group + "\n";
  }
  out += joined({"\nlet b:current_syntax = \"", language, "\"\n"});
  return out;
}

}  // namespace

std::optional<GrammarFormat> grammar_format(std::string_view name) {
  for (std::size_t i = 0; i < kGrammarFormatNames.size(); ++i) {
    if (kGrammarFormatNames[i] == name) return static_cast<GrammarFormat>(i);
  }
  return std::nullopt;
}

std::vector<TokenRule> token_rules(const InstrList& instr_list) {
  const std::string any = char_class(token_chars()) + "*";
  std::vector<TokenRule> rules;
  for (TokenClass cls : kClassTestOrder) {
    switch (cls) {
      case TC_COMMENT:
        rules.push_back({TokenKind::Comment, literal_char(static_cast<unsigned char>(kCommentStart))});
        break;
      case TC_INSTRUCTION: {
        std::vector<std::string> mnemonics = reachable_mnemonics(instr_list);
        if (!mnemonics.empty()) rules.push_back({TokenKind::Mnemonic, alternatives(mnemonics)});
        break;
      }
      case TC_REGISTER: rules.push_back({TokenKind::Register, register_pattern()}); break;
      case TC_LABEL_DEF:
        rules.push_back({TokenKind::LabelDef, any + literal_char(static_cast<unsigned char>(kLabelDefEnd))});
        break;
      case TC_ORG: rules.push_back({TokenKind::Directive, folded_text(kOrgToken)}); break;
      case TC_DIRECTIVE:
        rules.push_back({TokenKind::Directive, literal_char(static_cast<unsigned char>(kDirectiveStart)) + any});
        break;
      case TC_DB: rules.push_back({TokenKind::Db, folded_text(kDbToken)}); break;
      case TC_CONSTANT: {
        LiteralPatterns literals = literal_patterns();
        rules.push_back({TokenKind::Constant, literals.constant});
        if (!literals.bad.empty()) rules.push_back({TokenKind::BadLiteral, literals.bad});
        rules.push_back({TokenKind::AddressRef, literal_char(static_cast<unsigned char>(kConstantStart)) + any});
        break;
      }
      default: break;
    }
  }
  rules.push_back({TokenKind::Name, char_class(token_chars()) + "+"});
  return rules;
}

std::string vim_pattern(std::string_view pattern) {
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      // \xHH: inside a set Vim reads it as it is, outside it is %xHH.
      out += in_class || pattern[i + 1] != 'x' ? "\\" : "%";
      out += pattern[++i];
      continue;
    }
    if (in_class) {
      if (c == ']') in_class = false;
      out += c;
      continue;
    }
    if (c == '[') {
      in_class = true;
      out += c;
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      continue;
    }
    if (c == '(' && pattern.compare(i, 3, "(?:") == 0) {
      out += "%(";
      i += 2;
      continue;
    }
    out += c;
  }
  return out;
}

std::string write_grammar(GrammarFormat format, const InstrList& instr_list, std::string_view description_name,
                          std::string_view language) {
  const std::vector<TokenRule> rules = token_rules(instr_list);
  return format == GrammarFormat::TextMate ? textmate_grammar(rules, description_name, language)
                                           : vim_syntax(rules, description_name, language);
}

bool is_language_name(std::string_view name) {
  if (name.empty() || name.front() < 'a' || name.front() > 'z') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

int run_grammar(Run& run, const Args& args) {
  if (args.inputs.size() != 1) return run.usage("e preciso um arquivo de descricao");
  const std::string& input = args.inputs[0];
  const std::string language = args.value("--nome").value_or(std::string(kDefaultLanguage));
  if (!is_language_name(language)) {
    return run.usage("--nome: nome invalido: " + language + " (uma letra minuscula, depois letras, digitos, _ ou -)");
  }
  const std::optional<std::string> output = args.value("-o");
  if (output && run.output_is_input(*output, input)) return 1;
  InstrList instr_list;
  if (!run.instruction_set(input, instr_list)) return 1;
  // The parser took only a format of kGrammarFormatNames.
  return run.put_text(output,
                      write_grammar(*grammar_format(*args.value("--format")), instr_list, base_name(input), language));
}

}  // namespace z7::tool
