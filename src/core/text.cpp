// Lines, tokens and token classes. Tokens are maximal runs of characters other than the
// five separators (tab, line feed, carriage return, space, comma) and NUL.
#include "core/text.hpp"

#include "core/numbers.hpp"
#include "diag/errors.hpp"

namespace z7 {

int fetch_line(std::string& line, LineReader& stream) {
  line.clear();
  bool any = false;
  bool cut = false;  // a NUL was met: the rest of the line is not part of its text
  for (;;) {
    int c = stream.get();
    if (c < 0) return any ? 0 : 1;
    if (c == '\n') return 0;
    any = true;
    if (c == '\0') cut = true;
    if (!cut) line.push_back(static_cast<char>(c));
  }
}

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

std::size_t next_token(std::string_view text, std::size_t& position, std::string& token) {
  token.clear();
  while (position < text.size() && is_separator(text[position])) ++position;
  std::size_t start = position;
  while (position < text.size() && text[position] != '\0' && !is_separator(text[position])) ++position;
  token.assign(text.substr(start, position - start));
  return token.size();
}

int register_number(std::string_view token) {
  // "R" then 0..15 in "%d" form: no sign, no leading zero.
  if (token.size() < 2 || token.size() > 3 || token[0] != 'R') return -1;
  if (token[1] < '0' || token[1] > '9') return -1;
  if (token.size() == 2) return token[1] - '0';
  if (token[1] != '1' || token[2] < '0' || token[2] > '5') return -1;
  return 10 + (token[2] - '0');
}

bool is_register(std::string_view token) { return register_number(token) >= 0; }

TokenClass classify_token(std::string_view token, const InstrList& instructions, Reporter& rep,
                          std::int32_t line) {
  if (!token.empty() && token.front() == ';') return TC_COMMENT;
  if (instructions.find_instr(token) != nullptr) return TC_INSTRUCTION;
  if (is_register(token)) return TC_REGISTER;
  if (!token.empty() && token.back() == ':') return TC_LABEL_DEF;
  if (token == ".ORG") return TC_ORG;
  if (!token.empty() && token.front() == '.') return TC_DIRECTIVE;
  if (token == "DB") return TC_DB;
  if (!token.empty() && token.front() == '#') {
    return parse_constant(token, rep, line).has_value() ? TC_CONSTANT : TC_NAME;
  }
  return TC_NAME;
}

bool LineTokens::next() {
  previous = cls;
  if (next_token(text_, position_, token) == 0) return false;
  cls = classify_token(token, instructions_, rep_, line_);
  return !rep_.failed();
}

namespace {
bool is_operand(TokenClass c) { return c == TC_REGISTER || c == TC_CONSTANT || c == TC_NAME; }
}  // namespace

void append_token(std::string_view token, std::string& line, TokenClass current, TokenClass previous) {
  if (previous == TC_INSTRUCTION || previous == TC_LABEL_DEF || previous == TC_DB) {
    line.push_back(' ');
  } else if (is_operand(previous) && is_operand(current)) {
    line.push_back(',');
  }
  line.append(token);
}

}  // namespace z7
