// The classes of a source line's tokens, and what a pass keeps of them for a line (its
// shape), so that the passes after it need not classify them again.
#pragma once

#include <cstdint>
#include <string_view>

namespace z7 {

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

// The name of a token's class, as the editors' colours and the page's help call it;
// "" for TC_LINE_START.
constexpr std::string_view token_class_name(TokenClass c) {
  switch (c) {
    case TC_INSTRUCTION: return "instrucao";
    case TC_REGISTER: return "registrador";
    case TC_CONSTANT: return "constante";
    case TC_LABEL_DEF: return "rotulo";
    case TC_DIRECTIVE: return "diretiva";
    case TC_ORG: return "org";
    case TC_DB: return "db";
    case TC_COMMENT: return "comentario";
    case TC_NAME: return "nome";
    case TC_LINE_START: break;
  }
  return "";
}

// What a pass has learnt of a line's tokens, kept with the SourceLine's text so that the
// passes after it need not classify them again: the class of each of up to six tokens,
// and whether the text is already the normal form that rebuilding it gives (no separator
// before the first token). A text has a known shape only when it splits into exactly the
// tokens that were classified: every two of them stand apart by a separator, so reading
// it again gives the same tokens, and the same classes, since a token's class depends on
// its text and the instruction list alone.
class LineShape {
 public:
  static constexpr int kMaxTokens = 6;

  LineShape() = default;
  explicit LineShape(std::uint32_t bits) : bits_(bits) {}
  // Known and empty: the start of a line being built.
  static LineShape empty_line() { return LineShape(kKnown); }

  std::uint32_t bits() const { return bits_; }
  bool known() const { return (bits_ & kKnown) != 0; }
  // Known, and rebuilding the text gives the text itself.
  bool normal() const { return (bits_ & kNormal) != 0; }
  int count() const { return static_cast<int>(bits_ >> kCountShift & 7u); }
  TokenClass at(int i) const { return static_cast<TokenClass>((bits_ >> (4 * i) & 15u) + kClassBase); }
  bool contains(TokenClass c) const {
    for (int i = 0; i < count(); ++i) {
      if (at(i) == c) return true;
    }
    return false;
  }
  bool has_name_after_db() const {
    for (int i = 1; i < count(); ++i) {
      if (at(i) == TC_NAME && at(i - 1) == TC_DB) return true;
    }
    return false;
  }

  // The next token's class; a seventh token makes the shape unknown.
  void add(TokenClass c) {
    if (!known()) return;
    const int n = count();
    if (n == kMaxTokens) return forget();
    bits_ |= static_cast<std::uint32_t>(c - kClassBase) << (4 * n);
    bits_ += 1u << kCountShift;
  }
  void forget() { bits_ = 0; }
  LineShape as_normal() const { return LineShape(known() ? bits_ | kNormal : 0); }

 private:
  static constexpr std::uint32_t kKnown = 1u << 31;
  static constexpr std::uint32_t kNormal = 1u << 30;
  static constexpr int kCountShift = 24;
  static constexpr int kClassBase = TC_INSTRUCTION - 1;  // classes 10..19 as 1..10

  std::uint32_t bits_ = 0;
};

}  // namespace z7
