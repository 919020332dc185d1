// The text layer that every reader of text shares: lines from a stream, tokens from a
// line, the class of each token of a source line, and the rebuilding of a line in its
// normal form from its tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.hpp"
#include "core/textio.hpp"

namespace z7 {

class Reporter;

enum TokenClass : int {
  TC_INSTRUCTION = 10,
  TC_REGISTER = 11,
  TC_CONSTANT = 12,
  TC_LABEL_DEF = 13,
  TC_DIRECTIVE = 14,
  TC_ORG = 15,
  TC_DB = 16,
  TC_COMMENT = 17,
  TC_LINE_START = 18,  // never a token's class: the previous class at the start of a line
  TC_NAME = 19,
};

// 0 when a line was stored (without its line end), 1 at the end of the input. A last
// line without a line feed is still a line; a NUL byte ends the text of its line.
int fetch_line(std::string& line, LineReader& stream);

bool is_separator(char c);

// Stores the next token of `text` from `position` (advanced past it) and returns its
// length, 0 when no token is left.
std::size_t next_token(std::string_view text, std::size_t& position, std::string& token);

TokenClass classify_token(std::string_view token, const InstrList& instructions, Reporter& rep,
                          std::int32_t line);

// Appends `token` to `line` with the separator that the two classes call for.
void append_token(std::string_view token, std::string& line, TokenClass current, TokenClass previous);

// The tokens of a line in order, each with its class and the class of the token before
// it (TC_LINE_START for the first).
class LineTokens {
 public:
  LineTokens(std::string_view text, const InstrList& instructions, Reporter& rep, std::int32_t line)
      : text_(text), instructions_(instructions), rep_(rep), line_(line) {}

  // Moves to the next token; false at the end of the line, or when classifying the token
  // reported an error (the reporter's flag is then set).
  bool next();

  std::string token;
  TokenClass cls = TC_LINE_START;
  TokenClass previous = TC_LINE_START;

 private:
  std::string_view text_;
  const InstrList& instructions_;
  Reporter& rep_;
  std::int32_t line_;
  std::size_t position_ = 0;
};

bool is_register(std::string_view token);
// 0..15 for "R0".."R15", -1 for any other token.
int register_number(std::string_view token);

}  // namespace z7
