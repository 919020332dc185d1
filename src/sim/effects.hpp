// What each instruction does, as its effect lines state it: the notation of the lines that
// begin with "efeito:" among an instruction's flag lines (and, above "$INST", the names
// they share), compiled into a postfix program per instruction. The assembler never reads
// these lines; the simulator and the checker do.
#pragma once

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

// The operations of a compiled effect, run over a stack of values in postfix order. Values
// are 16-bit words; every operation gives its result modulo 2^16, a comparison 0 or 1.
enum class Code : std::uint8_t {
  // push one value
  Const,     // arg: the value
  Negative,  // arg: a negative number as written ("-5": -5), the exact integer
  Slot,      // arg: the slot (0..3); the digit the word holds there
  Local,     // arg: the local's index
  Pc,
  Sp,
  Flag,  // arg: the flag
  // replace the top value
  Reg,  // R[top mod 16]
  Mem,  // M[top]
  In,   // the next input of port top mod 16
  Neg,
  Not,
  LNot,
  Carry,
  Borrow,
  Overflow,
  // replace the two top values (the left one below)
  Mul,
  Div,
  Mod,
  Add,
  Sub,
  Shl,
  Shr,
  Lt,
  Le,
  Gt,
  Ge,
  Eq,
  Ne,
  And,
  Xor,
  Or,
  LAnd,
  LOr,
  Cat,  // left * 16 + (right mod 16): slots joined, KH:KL
  Sext,
  Bit,
  Asr,
  // effects
  SetFlags,    // arg: mask | kind << 4 (see FlagKind); the top value stays
  StoreReg,    // R[below mod 16] := top
  StoreMem,    // M[below] := top
  StoreOut,    // port below mod 16 receives top
  StorePc,     // PC := top
  StoreSp,     // SP := top
  StoreFlag,   // arg: the flag := (top != 0)
  StoreLocal,  // arg: the local
  Discard,
  JumpIfZero,  // arg: where to go when the top value, taken off, is 0
  Jump,        // arg: where to go
  Halt,
  // only while compiling
  OutRef,   // OUT[top] before its "="
  Name,     // arg: a name of a shared definition, resolved as a slot where it is used
  Unknown,  // arg: a name no rule knows yet (a local, if it receives a value)
};

// How a statement's flags follow from its value: what C and V mean depends on the last
// operation of the value.
enum class FlagKind : std::uint8_t {
  Plain,  // only Z and N
  Sum,    // + and -: C when the exact result leaves 0..FFFF, V when the signed one leaves -8000..7FFF
  Shift,  // <<, >>, asr: C the last bit shifted out, kept for a shift by 0
};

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

// How many values an operation takes off the stack and how many it puts on.
int pops(Code code);
int pushes(Code code);

}  // namespace z7::sim
