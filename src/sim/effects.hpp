// What each instruction does, as its effect lines state it: the notation of the lines that
// begin with "efeito:" among an instruction's flag lines (and, above "$INST", the names
// they share), compiled into a postfix program per instruction. The assembler never reads
// these lines; the simulator and the checker do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "isa/description_scan.hpp"

namespace z7::sim {

// An effect line among the flag lines, or a shared definition in the preamble, begins with
// this marker (after blanks).
inline constexpr std::string_view kEffectMarker = "efeito:";

// The flags, in the order of their bits in a mask.
enum Flag : int { kFlagZ = 0, kFlagN = 1, kFlagC = 2, kFlagV = 3 };
inline constexpr char kFlagNames[] = "ZNCV";

// How a statement's flags follow from its value: what C and V mean depends on the last
// operation of the value.
enum class FlagKind : std::uint8_t {
  Plain,  // only Z and N
  Sum,    // + and -: C when the exact result leaves 0..FFFF, V when the signed one leaves -8000..7FFF
  Shift,  // <<, >>, asr: C the last bit shifted out, kept for a shift by 0
};

// How an operation is written in an effect line.
enum class Written : std::uint8_t {
  Value,        // pushed by an operand of no symbol: a number, a slot, a local, a flag, a name
  MachineName,  // a name of the machine: PC, SP
  Index,        // SYMBOL[v], a read of the machine
  Target,       // SYMBOL[v] that only receives a value
  Prefix,       // an operator before its operand
  Infix,        // an operator between its two operands
  Call,         // a function, SYMBOL(v, ...), of as many values as it takes
  Statement,    // what a statement does with its value: a store, the flags, a jump
};

// The operations of a compiled effect, run over a stack of values in postfix order, one row
// each: X(code, symbol, written, precedence, pops, pushes, pure, flags, of_sum).
//   symbol      how it is written ("" for none); C's operators, and ":" (slots joined, KH:KL)
//   precedence  of a Prefix or Infix operator: C's, and ":" tighter than anything
//   pops        the values it takes off the stack (a function's count of values; the left
//               one of two below), pushes the values it puts on
//   pure        its result depends on its values alone: apply_pure (values.hpp) computes
//               it, for the run and for the folding of constants
//   flags       what C and V mean when it is the last operation of a statement's value
//   of_sum      its value must come from + or - (or the negation), whose exact result it
//               reads
// Values are 16-bit words; every operation gives its result modulo 2^16, a comparison 0 or
// 1; + and - (and the negation) keep the exact result beside the word (values.hpp).
// clang-format off
#define Z7_EFFECT_OPERATIONS(X)                                                                                       \
  /* push one value */                                                                                                \
  X(Const,      "",         Value,       0,  0, 1, false, Plain, false) /* arg: the word */                           \
  X(Negative,   "",         Value,       0,  0, 1, false, Sum,   false) /* arg: -N, a negative number as written */   \
  X(Slot,       "",         Value,       0,  0, 1, false, Plain, false) /* arg: the slot (0..3), read as its digit */ \
  X(Local,      "",         Value,       0,  0, 1, false, Plain, false) /* arg: the local's index */                  \
  X(Pc,         "PC",       MachineName, 0,  0, 1, false, Plain, false)                                               \
  X(Sp,         "SP",       MachineName, 0,  0, 1, false, Plain, false)                                               \
  X(Flag,       "",         Value,       0,  0, 1, false, Plain, false) /* arg: the flag (kFlagNames) */              \
  /* replace the top value */                                                                                         \
  X(Reg,        "R",        Index,       0,  1, 1, false, Plain, false) /* R[top mod 16] */                           \
  X(Mem,        "M",        Index,       0,  1, 1, false, Plain, false) /* M[top] */                                  \
  X(In,         "IN",       Index,       0,  1, 1, false, Plain, false) /* the next input of port top mod 16 */       \
  X(Neg,        "-",        Prefix,      12, 1, 1, true,  Sum,   false)                                               \
  X(Not,        "~",        Prefix,      12, 1, 1, true,  Plain, false)                                               \
  X(LNot,       "!",        Prefix,      12, 1, 1, true,  Plain, false)                                               \
  X(Carry,      "carry",    Call,        0,  1, 1, true,  Plain, true)                                                \
  X(Borrow,     "borrow",   Call,        0,  1, 1, true,  Plain, true)                                                \
  X(Overflow,   "overflow", Call,        0,  1, 1, true,  Plain, true)                                                \
  /* replace the two top values */                                                                                    \
  X(Mul,        "*",        Infix,       11, 2, 1, true,  Plain, false)                                               \
  X(Div,        "/",        Infix,       11, 2, 1, true,  Plain, false)                                               \
  X(Mod,        "%",        Infix,       11, 2, 1, true,  Plain, false)                                               \
  X(Add,        "+",        Infix,       10, 2, 1, true,  Sum,   false)                                               \
  X(Sub,        "-",        Infix,       10, 2, 1, true,  Sum,   false)                                               \
  X(Shl,        "<<",       Infix,       9,  2, 1, true,  Shift, false)                                               \
  X(Shr,        ">>",       Infix,       9,  2, 1, true,  Shift, false)                                               \
  X(Lt,         "<",        Infix,       8,  2, 1, true,  Plain, false)                                               \
  X(Le,         "<=",       Infix,       8,  2, 1, true,  Plain, false)                                               \
  X(Gt,         ">",        Infix,       8,  2, 1, true,  Plain, false)                                               \
  X(Ge,         ">=",       Infix,       8,  2, 1, true,  Plain, false)                                               \
  X(Eq,         "==",       Infix,       7,  2, 1, true,  Plain, false)                                               \
  X(Ne,         "!=",       Infix,       7,  2, 1, true,  Plain, false)                                               \
  X(And,        "&",        Infix,       6,  2, 1, true,  Plain, false)                                               \
  X(Xor,        "^",        Infix,       5,  2, 1, true,  Plain, false)                                               \
  X(Or,         "|",        Infix,       4,  2, 1, true,  Plain, false)                                               \
  X(LAnd,       "&&",       Infix,       3,  2, 1, true,  Plain, false)                                               \
  X(LOr,        "||",       Infix,       2,  2, 1, true,  Plain, false)                                               \
  X(Cat,        ":",        Infix,       13, 2, 1, true,  Plain, false) /* left * 16 + (right mod 16) */              \
  X(Sext,       "sext",     Call,        0,  2, 1, true,  Plain, false)                                               \
  X(Bit,        "bit",      Call,        0,  2, 1, true,  Plain, false)                                               \
  X(Asr,        "asr",      Call,        0,  2, 1, true,  Shift, false)                                               \
  /* effects */                                                                                                       \
  X(SetFlags,   "",         Statement,   0,  0, 0, false, Plain, false) /* arg: mask | FlagKind << 4; top stays */    \
  X(StoreReg,   "",         Statement,   0,  2, 0, false, Plain, false) /* R[below mod 16] := top */                  \
  X(StoreMem,   "",         Statement,   0,  2, 0, false, Plain, false) /* M[below] := top */                         \
  X(StoreOut,   "",         Statement,   0,  2, 0, false, Plain, false) /* port below mod 16 receives top */          \
  X(StorePc,    "",         Statement,   0,  1, 0, false, Plain, false) /* PC := top */                               \
  X(StoreSp,    "",         Statement,   0,  1, 0, false, Plain, false) /* SP := top */                               \
  X(StoreFlag,  "",         Statement,   0,  1, 0, false, Plain, false) /* arg: the flag := (top != 0) */             \
  X(StoreLocal, "",         Statement,   0,  1, 0, false, Plain, false) /* arg: the local */                          \
  X(Discard,    "",         Statement,   0,  1, 0, false, Plain, false)                                               \
  X(JumpIfZero, "",         Statement,   0,  1, 0, false, Plain, false) /* arg: where to go if top (taken) is 0 */    \
  X(Jump,       "",         Statement,   0,  0, 0, false, Plain, false) /* arg: where to go */                        \
  X(Halt,       "",         Statement,   0,  0, 0, false, Plain, false)                                               \
  /* only while compiling */                                                                                          \
  X(OutRef,     "OUT",      Target,      0,  1, 1, false, Plain, false) /* OUT[top] before its "=" */                 \
  X(Name,       "",         Value,       0,  0, 1, false, Plain, false) /* arg: a name a definition leaves open */    \
  X(Unknown,    "",         Value,       0,  0, 1, false, Plain, false) /* arg: a name no rule knows yet */
// clang-format on

enum class Code : std::uint8_t {
#define Z7_EFFECT_CODE(code, symbol, written, precedence, pops, pushes, pure, flags, of_sum) code,
  Z7_EFFECT_OPERATIONS(Z7_EFFECT_CODE)
#undef Z7_EFFECT_CODE
};

struct Operation {
  std::string_view symbol;
  Written written;
  std::uint8_t precedence;
  std::uint8_t pops;
  std::uint8_t pushes;
  bool pure;
  FlagKind flags;
  bool of_sum;
};

// The rows of Z7_EFFECT_OPERATIONS, in the order of Code.
inline constexpr Operation kOperations[] = {
#define Z7_EFFECT_ROW(code, symbol, written, precedence, pops, pushes, pure, flags, of_sum) \
  {symbol, Written::written, precedence, pops, pushes, pure, FlagKind::flags, of_sum},
    Z7_EFFECT_OPERATIONS(Z7_EFFECT_ROW)
#undef Z7_EFFECT_ROW
};

inline constexpr const Operation& operation(Code code) { return kOperations[static_cast<std::size_t>(code)]; }

struct EffectOp {
  Code code = Code::Const;
  std::int32_t arg = 0;
};

struct Effect {
  bool stated = false;    // the instruction has at least one effect line
  bool data = false;      // "data": the instruction stands for a data word and is never run
  bool broken = false;    // its lines have errors: it is not run
  std::int32_t line = 0;  // its first effect line, or the instruction line when it has none
  std::vector<EffectOp> code;
  std::int32_t locals = 0;  // how many locals it names
  std::int32_t stack = 0;   // the deepest the value stack goes
  bool reads_input = false;
};

struct EffectProblem {
  std::int32_t line = 0;
  bool error = true;  // else a warning
  std::string text;
};

struct EffectSet {
  std::vector<Effect> effects;          // one per instruction of the scan, in file order
  std::vector<EffectProblem> problems;  // in line order
  bool any_stated = false;              // some instruction has an effect line
};

// Compiles the effect lines of every instruction and the definitions of the preamble.
EffectSet parse_effects(const DescriptionScan& scan);

}  // namespace z7::sim
