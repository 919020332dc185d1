// The values of the effect notation and what each pure operation makes of them: the one
// home of the notation's arithmetic, for the run and for the folding of constants alike.
#pragma once

#include <cstdint>

#include "sim/effects.hpp"

namespace z7::sim {

// A value on the stack. Its word is u modulo 2^16. Through + and - (and unary -) u and s
// keep the exact result, with the words read as unsigned (u) and as signed (s), which is
// what C and V are read from; a negative number as written is itself in both; any other
// operation gives an exact word. c is what a shift leaves for C.
struct Value {
  std::int64_t u = 0;
  std::int64_t s = 0;
  std::int8_t c = kNoCarry;

  static constexpr std::int8_t kNoCarry = -1;  // not a shift
  static constexpr std::int8_t kKeepC = -2;    // a shift by 0: C is kept

  std::uint16_t word() const { return static_cast<std::uint16_t>(u & 0xFFFF); }
};

inline std::int64_t signed_word(std::uint16_t w) { return w >= 0x8000 ? std::int64_t{w} - 0x10000 : std::int64_t{w}; }

inline Value word_value(std::uint16_t w) { return Value{w, signed_word(w), Value::kNoCarry}; }

inline Value truth(bool b) { return word_value(b ? 1 : 0); }

// A negative number as written: -N is the integer -N, read with or without sign alike.
inline Value negative_value(std::int32_t n) { return Value{n, n, Value::kNoCarry}; }

// A value whose exact readings are those of its word, as a step that holds the word alone
// needs for C and V.
inline bool is_word(const Value& v) { return v.u == v.word() && v.s == signed_word(v.word()); }

inline std::uint16_t bit_of(std::uint16_t w, unsigned n) {
  return n >= 16 ? 0 : static_cast<std::uint16_t>((w >> n) & 1u);
}

inline std::uint16_t sign_extend(std::uint16_t w, unsigned bits) {
  if (bits == 0) return 0;
  if (bits >= 16) return w;
  const std::uint32_t m = 1u << (bits - 1);
  const std::uint32_t low = w & ((1u << bits) - 1);
  return static_cast<std::uint16_t>((low ^ m) - m);
}

// A shift by k: the word and the last bit shifted out.
inline Value shift_left(std::uint16_t w, std::uint16_t k) {
  Value v = word_value(k >= 16 ? 0 : static_cast<std::uint16_t>(w << k));
  v.c = k == 0 ? Value::kKeepC : static_cast<std::int8_t>(k <= 16 ? bit_of(w, 16u - k) : 0);
  return v;
}

inline Value shift_right(std::uint16_t w, std::uint16_t k) {
  Value v = word_value(k >= 16 ? 0 : static_cast<std::uint16_t>(w >> k));
  v.c = k == 0 ? Value::kKeepC : static_cast<std::int8_t>(k <= 16 ? bit_of(w, k - 1u) : 0);
  return v;
}

inline Value shift_arithmetic(std::uint16_t w, std::uint16_t k) {
  const bool negative = (w & 0x8000) != 0;
  std::uint16_t r = 0;
  if (k >= 16) {
    r = negative ? 0xFFFF : 0;
  } else {
    r = static_cast<std::uint16_t>(w >> k);
    if (negative && k > 0) r = static_cast<std::uint16_t>(r | (0xFFFFu << (16 - k)));
  }
  Value v = word_value(r);
  v.c = k == 0 ? Value::kKeepC : static_cast<std::int8_t>(bit_of(w, k >= 16 ? 15u : k - 1u));
  return v;
}

// C and V of a statement's value (FlagKind::Sum).
inline bool sum_carry(const Value& v) { return v.u < 0 || v.u > 0xFFFF; }
inline bool sum_overflow(const Value& v) { return v.s < -0x8000 || v.s > 0x7FFF; }

// The result of a pure operation (operation(code).pure) on one value (a) or two (a below b).
inline Value apply_pure(Code code, const Value& a, const Value& b) {
  const std::uint16_t x = a.word();
  const std::uint16_t y = b.word();
  switch (code) {
    case Code::Neg: return Value{-a.u, -a.s, Value::kNoCarry};
    case Code::Not: return word_value(static_cast<std::uint16_t>(~x));
    case Code::LNot: return truth(x == 0);
    case Code::Carry: return truth(a.u > 0xFFFF);
    case Code::Borrow: return truth(a.u < 0);
    case Code::Overflow: return truth(sum_overflow(a));
    case Code::Add: return Value{a.u + b.u, a.s + b.s, Value::kNoCarry};
    case Code::Sub: return Value{a.u - b.u, a.s - b.s, Value::kNoCarry};
    case Code::Mul: return word_value(static_cast<std::uint16_t>(std::uint32_t{x} * y));
    case Code::Div: return word_value(y == 0 ? 0xFFFF : static_cast<std::uint16_t>(x / y));
    case Code::Mod: return word_value(y == 0 ? x : static_cast<std::uint16_t>(x % y));
    case Code::Shl: return shift_left(x, y);
    case Code::Shr: return shift_right(x, y);
    case Code::Asr: return shift_arithmetic(x, y);
    case Code::Lt: return truth(x < y);
    case Code::Le: return truth(x <= y);
    case Code::Gt: return truth(x > y);
    case Code::Ge: return truth(x >= y);
    case Code::Eq: return truth(x == y);
    case Code::Ne: return truth(x != y);
    case Code::And: return word_value(static_cast<std::uint16_t>(x & y));
    case Code::Xor: return word_value(static_cast<std::uint16_t>(x ^ y));
    case Code::Or: return word_value(static_cast<std::uint16_t>(x | y));
    case Code::LAnd: return truth(x != 0 && y != 0);
    case Code::LOr: return truth(x != 0 || y != 0);
    case Code::Cat: return word_value(static_cast<std::uint16_t>((x << 4) | (y & 0xF)));
    case Code::Sext: return word_value(sign_extend(x, y));
    case Code::Bit: return word_value(bit_of(x, y));
    default: return a;
  }
}

}  // namespace z7::sim
