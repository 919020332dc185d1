// Highlighting grammars for editors, written from an instruction set: a TextMate grammar
// (JSON) or a Vim syntax file that read a source line as the assembler does. Reads the
// loaded InstrList and the core's token and literal rules; writes the grammar's text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.hpp"
#include "tool/command_line.hpp"

namespace z7::tool {

enum class GrammarFormat { TextMate, Vim };

// The name of each format, in the order of GrammarFormat.
inline constexpr std::array<std::string_view, 2> kGrammarFormatNames = {"textmate", "vim"};

// The format of that name; nothing for any other name.
std::optional<GrammarFormat> grammar_format(std::string_view name);

// What a whole token is taken for, in the order the grammar tries them: the first rule
// whose pattern matches the whole token gives its kind.
enum class TokenKind {
  Comment,     // from the token to the end of the line
  Mnemonic,    // an instruction of the set
  Register,    // R0..R15
  LabelDef,    // NAME:
  Directive,   // .ORG and every other .NAME
  Db,          // DB
  Constant,    // a "#" literal that parse_constant accepts
  BadLiteral,  // a "#" literal whose digits are not of its base: the assembly stops there
  AddressRef,  // any other "#" token: #NAME
  Name,        // every other token
};

struct TokenRule {
  TokenKind kind;
  // The pattern of the whole token (of the start of the rest of the line for a comment),
  // in the common subset of ECMAScript and Oniguruma: literal letters and digits, every
  // other character as \xHH, [...] sets, (?:...), |, *, ?, {m,n}.
  std::string pattern;
};

// The rules for an instruction set, in the order of classify_token's tests. Mnemonics
// that no source token can name (lower-case letters, a leading ";") are left out.
std::vector<TokenRule> token_rules(const InstrList& instr_list);

// The same pattern in Vim's very-magic syntax (without the leading \v).
std::string vim_pattern(std::string_view pattern);

// The name of the bundled set's language: scopes "source.z7", "comment.line.semicolon.z7",
// Vim items "z7Comment", filetype z7.
inline constexpr std::string_view kDefaultLanguage = "z7";

// The grammar's text with "\n" line ends; `description_name` is named in its header, and
// `language` names the language (its scopes, Vim items and syntax name).
std::string write_grammar(GrammarFormat format, const InstrList& instr_list, std::string_view description_name,
                          std::string_view language = kDefaultLanguage);

// A name for --nome: a lower-case letter, then letters, digits, "_" or "-".
bool is_language_name(std::string_view name);

// t7tool grammar DESCRIPTION --format FORMAT [--nome NOME] [-o OUTPUT]: the grammar to
// OUTPUT or to standard output.
int run_grammar(Run& run, const Args& args);

}  // namespace z7::tool
