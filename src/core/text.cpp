// Lines, tokens and token classes. Tokens are maximal runs of characters other than the
// five separators (tab, line feed, carriage return, space, comma) and NUL.
#include "core/text.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/numbers.hpp"
#include "diag/errors.hpp"

namespace z7 {

int fetch_line(std::string& line, LineReader& stream) { return stream.read_line(line) ? 0 : 1; }

namespace {

// Character classes of the tokenizer, one table lookup per character: the five
// separators, and what ends a token (a separator or NUL).
enum : unsigned char { CC_SEPARATOR = 1, CC_TOKEN_END = 2 };

constexpr std::array<unsigned char, 256> kCharClass = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned char c : {'\t', '\n', '\r', ' ', ','}) t[c] = CC_SEPARATOR | CC_TOKEN_END;
  t['\0'] = CC_TOKEN_END;
  return t;
}();

bool has_class(char c, unsigned char cls) { return (kCharClass[static_cast<unsigned char>(c)] & cls) != 0; }

// register_number, in a form the classifier can take in: "R" then 0..15 in "%d" form,
// no sign, no leading zero.
inline int register_of(std::string_view token) {
  const std::size_t n = token.size();
  if (n - 2 > 1 || token[0] != 'R') return -1;  // not 2 or 3 characters, or no "R"
  const unsigned d1 = static_cast<unsigned>(static_cast<unsigned char>(token[1])) - '0';
  const unsigned d2 = static_cast<unsigned>(static_cast<unsigned char>(token[n - 1])) - '0';
  if (n == 2) {
    if (d1 > 9) return -1;
    return static_cast<int>(d1);
  }
  if (d1 != 1 || d2 > 5) return -1;
  return static_cast<int>(10 + d2);
}

// next_token, in a form the walker below can take in.
inline std::string_view scan_token(std::string_view text, std::size_t& position) {
  const char* const s = text.data();
  const std::size_t n = text.size();
  std::size_t p = position;
  while (p < n && has_class(s[p], CC_SEPARATOR)) ++p;
  const std::size_t start = p;
  while (p < n && !has_class(s[p], CC_TOKEN_END)) ++p;
  position = p;
  return std::string_view(s + start, p - start);
}

}  // namespace

bool is_separator(char c) { return has_class(c, CC_SEPARATOR); }

std::string_view next_token(std::string_view text, std::size_t& position) { return scan_token(text, position); }

std::size_t next_token(std::string_view text, std::size_t& position, std::string& token) {
  token.assign(next_token(text, position));
  return token.size();
}

int register_number(std::string_view token) { return register_of(token); }

bool is_register(std::string_view token) { return register_of(token) >= 0; }

namespace {

// The tests of classify_token after the search of the instruction list, whose answer
// is `found`, in the order of kClassTestOrder: a comment, an instruction, a register, a label
// definition, ".ORG", a directive, "DB", a constant, else a name. `place_of()` gives the
// token's place, asked for only where a literal is read.
template <typename PlaceOf>
inline TokenClass classify_found(std::string_view token, const InstrDef* found, Reporter& rep, PlaceOf place_of) {
  if (token.empty()) return found != nullptr ? TC_INSTRUCTION : TC_NAME;
  const char first = token.front();
  if (first == kCommentStart) return TC_COMMENT;
  if (found != nullptr) return TC_INSTRUCTION;
  if (first == 'R' && register_of(token) >= 0) return TC_REGISTER;
  if (token.back() == kLabelDefEnd) return TC_LABEL_DEF;
  if (first == kDirectiveStart) return token == kOrgToken ? TC_ORG : TC_DIRECTIVE;
  if (token == kDbToken) return TC_DB;
  if (first == kConstantStart) return parse_constant(token, rep, place_of()).has_value() ? TC_CONSTANT : TC_NAME;
  return TC_NAME;
}

}  // namespace

TokenClass classify_token(std::string_view token, const InstrList& instructions, Reporter& rep, Place at) {
  return classify_found(token, instructions.find_instr(token), rep, [at] { return at; });
}

bool LineTokens::next() {
  previous = cls;
  token = scan_token(text_, position_);
  if (token.empty()) return false;
  const std::int32_t index = index_++;
  if (index < shape_.count()) {
    cls = shape_.at(index);
    instruction = cls == TC_INSTRUCTION ? instructions_.find_instr(token) : nullptr;
#if !defined(NDEBUG) || defined(Z7_CHECK_SHAPES)
    if (classify_token(token, instructions_, rep_, place()) != cls) {
      std::fprintf(stderr, "z7: line %d: the kept shape does not match the text \"%.*s\"\n", static_cast<int>(line_),
                   static_cast<int>(text_.size()), text_.data());
      std::abort();
    }
#endif
    // A shape that does not describe the text (which only a writer of the text that did
    // not set it again could cause) must not hand out a null instruction.
    if (cls != TC_INSTRUCTION || instruction != nullptr) return true;
  }
  const InstrDef* found = instructions_.find_instr(token);
  cls = classify_found(token, found, rep_, [this] { return place(); });
  instruction = cls == TC_INSTRUCTION ? found : nullptr;
  return !rep_.failed();
}

void append_token(std::string_view token, std::string& line, TokenClass current, TokenClass previous) {
  if (char separator = token_separator(current, previous)) line.push_back(separator);
  line.append(token);
}

void LineBuilder::start(std::string_view source) {
  source_ = source;
  out_.clear();
  run_begin_ = run_end_ = 0;
  shape_ = LineShape::empty_line();
}

void LineBuilder::clear() {
  out_.clear();
  run_begin_ = run_end_ = 0;
  shape_ = LineShape::empty_line();
}

LineShape LineBuilder::shape() {
  const std::string_view line = result();
  if (line.empty() || is_separator(line.front())) return shape_;
  return shape_.as_normal();
}

void LineBuilder::flush_run() {
  out_.append(source_.data() + run_begin_, run_end_ - run_begin_);
  run_begin_ = run_end_;
}

void LineBuilder::append_other(std::string_view token, char separator) {
  shape_.forget();
  flush_run();
  if (separator != 0) out_.push_back(separator);
  out_.append(token);
}

void LineBuilder::restart_run(std::size_t at, std::size_t length, char separator) {
  flush_run();
  if (separator != 0 && at > 0 && source_[at - 1] == separator) {
    run_begin_ = at - 1;
  } else {
    if (separator != 0) out_.push_back(separator);
    run_begin_ = at;
  }
  run_end_ = at + length;
}

std::string_view LineBuilder::result() {
  if (out_.empty()) return source_.substr(run_begin_, run_end_ - run_begin_);
  flush_run();
  return out_;
}

void LineBuilder::finish(SourceLine& line) {
  const LineShape built = shape();
  line.set_text(result(), built);
}

std::size_t stored_token_offset(std::string_view line, const InstrList& instructions, std::int32_t index) {
  // The classes decide the rebuilding; a literal that is no number is only a name here,
  // and its report goes nowhere.
  TextOut scratch;
  Reporter rep(scratch);
  rep.record_and_continue();
  std::vector<std::size_t> starts;  // of the stored tokens
  TokenClass previous = TC_LINE_START;
  std::size_t position = 0;
  for (std::string_view t = scan_token(line, position); !t.empty(); t = scan_token(line, position)) {
    const TokenClass cls = classify_token(t, instructions, rep, Place());
    if (cls == TC_COMMENT) break;
    if (drops_label_definition(cls, previous)) starts.clear();
    if (starts.empty() || token_separator(cls, previous) != 0) {
      starts.push_back(static_cast<std::size_t>(t.data() - line.data()));
    }
    previous = cls;
  }
  if (starts.empty()) return 0;
  if (index >= 0 && static_cast<std::size_t>(index) < starts.size()) return starts[static_cast<std::size_t>(index)];
  return starts.front();
}

std::string code_text(std::string_view line) {
  std::size_t pos = 0;
  std::size_t end = line.size();
  for (std::string_view token = next_token(line, pos); !token.empty(); token = next_token(line, pos)) {
    if (token.front() == kCommentStart) {
      end = static_cast<std::size_t>(token.data() - line.data());
      break;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < end; ++i) {
    const bool blank = line[i] == ' ' || line[i] == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : line[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace z7
