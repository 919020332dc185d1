// The text layer that every reader of text shares: lines from a stream, tokens from a
// line, the class of each token of a source line, and the rebuilding of a line in its
// normal form from its tokens.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/line_shape.hpp"
#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"

namespace z7 {

// What classify_token tests a token for, and the order of its tests: the first that holds
// gives the class, and a token that passes none is a TC_NAME (as is a "#" token that is
// no constant). Readers that follow the assembler's reading of a line take them from here.
inline constexpr char kCommentStart = ';';
inline constexpr char kLabelDefEnd = ':';
inline constexpr char kDirectiveStart = '.';
inline constexpr char kConstantStart = '#';
inline constexpr std::string_view kOrgToken = ".ORG";
inline constexpr std::string_view kDbToken = "DB";
inline constexpr std::array<TokenClass, 8> kClassTestOrder = {TC_COMMENT, TC_INSTRUCTION, TC_REGISTER, TC_LABEL_DEF,
                                                              TC_ORG,     TC_DIRECTIVE,   TC_DB,       TC_CONSTANT};

// 0 when a line was stored (without its line end), 1 at the end of the input. A last
// line without a line feed is still a line; a NUL byte ends the text of its line.
int fetch_line(std::string& line, LineReader& stream);

bool is_separator(char c);

// Stores the next token of `text` from `position` (advanced past it) and returns its
// length, 0 when no token is left.
std::size_t next_token(std::string_view text, std::size_t& position, std::string& token);
// The same token as a view into `text`; empty when no token is left.
std::string_view next_token(std::string_view text, std::size_t& position);

// `at` is the token's place, for the errors of a literal that is no number.
TokenClass classify_token(std::string_view token, const InstrList& instructions, Reporter& rep, Place at);

// Appends `token` to `line` with the separator that the two classes call for. The passes
// rebuild lines with LineBuilder below instead, which gives the same text.
void append_token(std::string_view token, std::string& line, TokenClass current, TokenClass previous);

// That separator: " " after an instruction, a label definition or DB, "," between two
// operands (registers, constants, names), none (0) otherwise.
inline char token_separator(TokenClass current, TokenClass previous) {
  auto is_operand = [](TokenClass c) { return c == TC_REGISTER || c == TC_CONSTANT || c == TC_NAME; };
  if (previous == TC_INSTRUCTION || previous == TC_LABEL_DEF || previous == TC_DB) return ' ';
  if (is_operand(previous) && is_operand(current)) return ',';
  return 0;
}

// A label definition leaves the stored line when an instruction follows it: pass 1 stores
// the line from the mnemonic on ("LOOP: LDL R1,#5" as " LDL R1,#5").
inline bool drops_label_definition(TokenClass current, TokenClass previous) {
  return current == TC_INSTRUCTION && previous == TC_LABEL_DEF;
}

// Rebuilds a line the way append_token does, from tokens that are views into a source
// text and from replacement tokens. Where the source already reads as the rebuilt form,
// the stretch is taken whole instead of token by token.
class LineBuilder {
 public:
  // Starts a line; `source` must stay unchanged until the line is finished.
  void start(std::string_view source);
  // append_token for the next token.
  void append(std::string_view token, TokenClass current, TokenClass previous) {
    const char separator = token_separator(current, previous);
    if (separator == 0 && shape_.count() != 0) {
      shape_.forget();  // glued to the token before it: read again, the two are one
    } else {
      shape_.add(current);
    }
    const std::less_equal<const char*> le;
    if (!le(source_.data(), token.data()) || !le(token.data() + token.size(), source_.data() + source_.size())) {
      return append_other(token, separator);
    }
    const std::size_t at = static_cast<std::size_t>(token.data() - source_.data());
    // The token continues the stretch when the source holds the separator (if any) and
    // then the token right where the stretch ends.
    const bool continues = separator == 0 ? at == run_end_ : at == run_end_ + 1 && source_[run_end_] == separator;
    if (!continues) return restart_run(at, token.size(), separator);
    run_end_ = at + token.size();
  }
  // Drops what was appended since start.
  void clear();
  bool empty() const { return out_.empty() && run_begin_ == run_end_; }
  // The line as built so far; valid until the next call.
  std::string_view result();
  // The shape of the line as built so far. A token that is not a view into the source
  // (a replacement) leaves it unknown, since its class when read again is not the class
  // it was appended with.
  LineShape shape();
  // Stores the line and its shape in `line`, whose text may be the source.
  void finish(SourceLine& line);

 private:
  void flush_run();
  void append_other(std::string_view token, char separator);
  void restart_run(std::size_t at, std::size_t length, char separator);

  std::string_view source_;
  std::string out_;            // the line up to the pending stretch
  std::size_t run_begin_ = 0;  // the pending stretch of the source: [run_begin_, run_end_)
  std::size_t run_end_ = 0;
  LineShape shape_ = LineShape::empty_line();
};

// Where token `index` of the line that pass 1 stores from `line` (the line as read, upper
// case) starts in `line`, as a byte offset: what a report of the passes after pass 1, which
// hold only the stored line, stands for in the line as read. Follows the rebuilding of
// pass 1 (drops_label_definition, and a token joined to the one before it where
// token_separator puts nothing between them); the first stored token's offset when the
// line stores fewer tokens, 0 when it stores none. It classifies the line's tokens again,
// so it is for a report that is recorded or shown, never for the passes themselves.
std::size_t stored_token_offset(std::string_view line, const InstrList& instructions, std::int32_t index);

// The tokens of a line in order, each with its class and the class of the token before
// it (TC_LINE_START for the first). The token is a view into the line's text, which must
// stay unchanged while the walk goes on.
class LineTokens {
 public:
  // A walk over the line as read (pass 1): place() gives a token's byte offset in it.
  LineTokens(std::string_view text, const InstrList& instructions, Reporter& rep, std::int32_t line)
      : text_(text), instructions_(instructions), rep_(rep), line_(line) {}
  // A walk over a stored line (the passes after pass 1), whose shape a pass may have
  // learnt: the classes are taken from the shape instead of being worked out again (an
  // unknown shape changes nothing), and place() gives a token's index in the line.
  LineTokens(std::string_view text, LineShape shape, const InstrList& instructions, Reporter& rep, std::int32_t line)
      : text_(text), instructions_(instructions), rep_(rep), line_(line), shape_(shape), stored_(true) {}

  // Moves to the next token; false at the end of the line, or when classifying the token
  // reported an error (the reporter's flag is then set).
  bool next();
  // Where the current token stands, for a report about it.
  Place place() const {
    if (stored_) return Place::stored(line_, index_ - 1);
    return Place::as_read(line_, static_cast<std::int32_t>(token.data() - text_.data()));
  }

  std::string_view token;
  TokenClass cls = TC_LINE_START;
  TokenClass previous = TC_LINE_START;
  // The instruction the token names when its class is TC_INSTRUCTION, else null.
  const InstrDef* instruction = nullptr;

 private:
  std::string_view text_;
  const InstrList& instructions_;
  Reporter& rep_;
  std::int32_t line_;
  std::size_t position_ = 0;
  LineShape shape_;
  bool stored_ = false;
  std::int32_t index_ = 0;  // of the next token in the line, and in the shape
};

// The code of a source line as tools show it: the line up to its comment, its runs of
// blanks and tabs made one blank, none at either end.
std::string code_text(std::string_view line);

bool is_register(std::string_view token);
// 0..15 for "R0".."R15", -1 for any other token.
int register_number(std::string_view token);

}  // namespace z7
