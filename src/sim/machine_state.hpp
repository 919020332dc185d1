// Inside the simulator: the machine's state, the flags kept lazily, and the decoded step of
// each address (Op) that the run loop dispatches on. Shared by the decoder (decode.cpp),
// the run loop (execute.cpp) and the public Machine (machine.cpp).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "isa/description_scan.hpp"
#include "passes/code_template.hpp"
#include "sim/effects.hpp"
#include "sim/simulator.hpp"
#include "sim/values.hpp"

namespace z7::sim {

inline constexpr std::size_t kMemoryWords = 0x10000;
inline constexpr int kPorts = 16;

// The flags are kept as where each one comes from, so that an instruction that sets them
// from an addition stores its two operands and no flag: a flag is worked out when it is
// read, which most are not.
enum FlagSource : std::uint8_t {
  kSrcZero,   // the flag is 0
  kSrcOne,    // the flag is 1
  kSrcValue,  // Z or N of `value`
  kSrcAdd,    // the flag of a + b
  kSrcSub,    // the flag of a - b (C a borrow: a < b)
};

struct LazyFlags {
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint16_t value = 0;
  std::array<std::uint8_t, 4> src{};  // per flag Z, N, C, V
};

// The sources of the first N flags at once, as the bytes of a word from Z up: one store.
template <std::size_t N>
inline void set_sources(LazyFlags& f, std::uint32_t sources) {
  static_assert(N == 2 || N == 4);
  if constexpr (N == 2) {
    const auto two = static_cast<std::uint16_t>(std::endian::native == std::endian::little ? sources : sources >> 16);
    std::memcpy(f.src.data(), &two, 2);
  } else {
    std::memcpy(f.src.data(), &sources, 4);
  }
}
constexpr std::uint32_t flag_sources(std::uint8_t z, std::uint8_t n, std::uint8_t c, std::uint8_t v) {
  // The bytes in memory order whatever the byte order of the host.
  return std::endian::native == std::endian::little
             ? std::uint32_t{z} | std::uint32_t{n} << 8 | std::uint32_t{c} << 16 | std::uint32_t{v} << 24
             : std::uint32_t{z} << 24 | std::uint32_t{n} << 16 | std::uint32_t{c} << 8 | std::uint32_t{v};
}
// Z and N of a value; a sum's flags: Z and N from its result, kept beside its operands, which C and V need.
inline constexpr std::uint32_t kFromValue = flag_sources(kSrcValue, kSrcValue, 0, 0);
inline constexpr std::uint32_t kFromAdd = flag_sources(kSrcValue, kSrcValue, kSrcAdd, kSrcAdd);
inline constexpr std::uint32_t kFromSub = flag_sources(kSrcValue, kSrcValue, kSrcSub, kSrcSub);

template <int F>
inline bool flag_of(const LazyFlags& f) {
  // Z and N come from a value nearly always, which is tested first.
  if constexpr (F == kFlagZ) {
    if (f.src[F] == kSrcValue) [[likely]]
      return f.value == 0;
  }
  if constexpr (F == kFlagN) {
    if (f.src[F] == kSrcValue) [[likely]]
      return (f.value >> 15) != 0;
  }
  switch (f.src[F]) {
    case kSrcOne: return true;
    case kSrcValue: return F == kFlagZ ? f.value == 0 : (f.value >> 15) != 0;
    case kSrcAdd: {
      const std::uint32_t sum = std::uint32_t{f.a} + f.b;
      const auto r = static_cast<std::uint16_t>(sum);
      if constexpr (F == kFlagZ) return r == 0;
      if constexpr (F == kFlagN) return (r >> 15) != 0;
      if constexpr (F == kFlagC) return sum > 0xFFFF;
      return (((f.a ^ r) & (f.b ^ r)) >> 15) != 0;
    }
    case kSrcSub: {
      const auto r = static_cast<std::uint16_t>(f.a - f.b);
      if constexpr (F == kFlagZ) return r == 0;
      if constexpr (F == kFlagN) return (r >> 15) != 0;
      if constexpr (F == kFlagC) return f.a < f.b;
      return (((f.a ^ f.b) & (f.a ^ r)) >> 15) != 0;
    }
    default: return false;
  }
}

inline bool flag_value(const LazyFlags& f, int flag) {
  switch (flag) {
    case kFlagZ: return flag_of<kFlagZ>(f);
    case kFlagN: return flag_of<kFlagN>(f);
    case kFlagC: return flag_of<kFlagC>(f);
    default: return flag_of<kFlagV>(f);
  }
}

inline void set_flag(LazyFlags& f, int flag, bool on) {
  f.src[static_cast<std::size_t>(flag)] = on ? kSrcOne : kSrcZero;
}

// The fused steps: an instruction whose effect, with its slots and PC put in, has one of
// these shapes runs as one case of the run loop. Any other runs the effect's program
// (Generic). ALU steps: R[a] = R[b] OP (R[c] or k), or the flags alone of that value.
// Their flags: none, ZN (Z and N of the value, C and V kept), ZNCV (all four of a sum),
// ZNC (a shift by 1 to 15: Z, N and the last bit out).
enum class Form : std::uint8_t { RR, RK };
inline constexpr int kFlagsNone = 0;
inline constexpr int kFlagsZN = 1;
inline constexpr int kFlagsZNCV = 2;
inline constexpr int kFlagsZNC = 3;

// X(kind, operation, form, flags, stores)
#define Z7_SIM_ALU_KINDS(X)                 \
  X(AddRR, Add, RR, kFlagsNone, true)       \
  X(AddRRzn, Add, RR, kFlagsZN, true)       \
  X(AddRRf, Add, RR, kFlagsZNCV, true)      \
  X(AddRK, Add, RK, kFlagsNone, true)       \
  X(AddRKzn, Add, RK, kFlagsZN, true)       \
  X(AddRKf, Add, RK, kFlagsZNCV, true)      \
  X(SubRR, Sub, RR, kFlagsNone, true)       \
  X(SubRRzn, Sub, RR, kFlagsZN, true)       \
  X(SubRRf, Sub, RR, kFlagsZNCV, true)      \
  X(SubRK, Sub, RK, kFlagsNone, true)       \
  X(SubRKzn, Sub, RK, kFlagsZN, true)       \
  X(SubRKf, Sub, RK, kFlagsZNCV, true)      \
  X(AndRR, And, RR, kFlagsNone, true)       \
  X(AndRRzn, And, RR, kFlagsZN, true)       \
  X(AndRK, And, RK, kFlagsNone, true)       \
  X(AndRKzn, And, RK, kFlagsZN, true)       \
  X(OrRR, Or, RR, kFlagsNone, true)         \
  X(OrRRzn, Or, RR, kFlagsZN, true)         \
  X(OrRK, Or, RK, kFlagsNone, true)         \
  X(OrRKzn, Or, RK, kFlagsZN, true)         \
  X(XorRR, Xor, RR, kFlagsNone, true)       \
  X(XorRRzn, Xor, RR, kFlagsZN, true)       \
  X(XorRK, Xor, RK, kFlagsNone, true)       \
  X(XorRKzn, Xor, RK, kFlagsZN, true)       \
  X(ShlRK, Shl, RK, kFlagsNone, true)       \
  X(ShlRKzn, Shl, RK, kFlagsZN, true)       \
  X(ShlRKznc, Shl, RK, kFlagsZNC, true)     \
  X(ShrRK, Shr, RK, kFlagsNone, true)       \
  X(ShrRKzn, Shr, RK, kFlagsZN, true)       \
  X(ShrRKznc, Shr, RK, kFlagsZNC, true)     \
  X(TestAddRRzn, Add, RR, kFlagsZN, false)  \
  X(TestAddRRf, Add, RR, kFlagsZNCV, false) \
  X(TestAddRKzn, Add, RK, kFlagsZN, false)  \
  X(TestAddRKf, Add, RK, kFlagsZNCV, false) \
  X(TestSubRRzn, Sub, RR, kFlagsZN, false)  \
  X(TestSubRRf, Sub, RR, kFlagsZNCV, false) \
  X(TestSubRKzn, Sub, RK, kFlagsZN, false)  \
  X(TestSubRKf, Sub, RK, kFlagsZNCV, false) \
  X(TestAndRRzn, And, RR, kFlagsZN, false)  \
  X(TestAndRKzn, And, RK, kFlagsZN, false)

enum class Kind : std::uint8_t {
  Undecoded,  // not decoded yet
  Written,    // not decoded since its word was written (decoded as Undecoded, and the word marked written)
  Wrap,       // one past the last address: PC goes round to 0
  Stops,      // c: the Stop before the instruction here (Breakpoint, Invalid, NoEffect)
  Generic,    // k: the word; its effect's program runs
  Nop,
  Halt,
  Mov,      // R[a] = R[b]
  LoadK,    // R[a] = k
  MaskOr,   // R[a] = (R[b] & k) | k2
  Load,     // R[a] = M[R[b]]
  Store,    // M[R[a]] = R[b]
  Jump,     // PC = k
  JumpReg,  // PC = R[a]
  JumpIfZ,  // if Z, PC = k
  JumpIfN,
  JumpIfC,
  JumpIfV,
  JumpUnlessZ,  // if !Z, PC = k
  JumpUnlessN,
  JumpUnlessC,
  JumpUnlessV,
  Call,  // SP = SP - 1; M[SP] = k; PC = k2
  Ret,   // PC = M[SP]; SP = SP + 1
  Push,  // SP = SP - 1; M[SP] = R[a]
  Pop,   // R[a] = M[SP]; SP = SP + 1
  Out,   // port k receives R[a]
  In,    // R[a] = the next input of port k
#define Z7_SIM_KIND(kind, operation, form, flags, stores) kind,
  Z7_SIM_ALU_KINDS(Z7_SIM_KIND)
#undef Z7_SIM_KIND
};

// The decoded step of one address: 8 bytes, so that the run loop finds it with one scaled load.
struct Op {
  Kind kind = Kind::Undecoded;
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint8_t c = 0;
  std::uint16_t k = 0;
  std::uint16_t k2 = 0;
};
static_assert(sizeof(Op) == 8);

// What a step changed, kept so that undo() can put it back.
struct StepRecord {
  std::uint64_t step = 0;
  std::uint16_t address = 0;
  std::uint16_t word = 0;
  std::array<std::uint16_t, 16> registers{};
  std::uint16_t sp = 0;
  FlagValues flags;
  std::size_t outputs = 0;                    // how many outputs there were before it, forgotten ones too
  std::array<std::uint32_t, kPorts> taken{};  // the input words each port had given before it
  std::size_t first_write = 0;                // its first write, counted from the first of the history's life
  std::size_t write_count = 0;
};

// A template's slot read from a word: the shift of the digit that shows it, -1 when no
// digit does (then it reads 0).
struct SlotReader {
  std::array<int, 4> shift{-1, -1, -1, -1};

  std::uint16_t digit(std::uint16_t word, int slot) const {
    const int s = shift[static_cast<std::size_t>(slot)];
    return s < 0 ? 0 : static_cast<std::uint16_t>((word >> s) & 0xF);
  }
};

// What a word decodes to: kNoInstruction, kOnlyData (simulator.hpp), or a template index.
inline constexpr std::int32_t kNotLookedUp = -3;

struct Machine::Impl {
  Impl(const std::string& description, bool fused);

  bool fused;  // effects of the shapes of Kind run as fused steps
  // The description.
  DescriptionScan scan;
  EffectSet effects;
  WordDecoder decoder;
  std::vector<std::size_t> def_index;       // per template: its instruction's index in scan
  std::vector<SlotReader> slot_readers;     // per template
  std::vector<std::int32_t> word_template;  // per word: what it decodes to, or kNotLookedUp

  // The machine.
  std::array<std::uint16_t, 16> r{};
  std::uint16_t pc = 0;
  std::uint16_t sp = 0;
  LazyFlags flags;
  std::vector<std::uint16_t> mem;
  std::vector<Op> ops;  // kMemoryWords + 1: see fresh_ops
  std::uint64_t steps = 0;
  std::vector<Output> outputs;
  std::size_t outputs_dropped = 0;  // outputs before the first of `outputs` (forget_outputs)
  std::array<std::vector<std::uint16_t>, kPorts> inputs;
  std::array<std::uint32_t, kPorts> taken{};

  // The program as loaded, and the source line of each address.
  std::vector<std::uint16_t> loaded;
  std::vector<std::int32_t> lines;
  std::vector<bool> breakpoints;
  // Where the program's words end when it was loaded as the board holds its HEX image: a
  // step at or past it stops (Stop::ImageEnd); kMemoryWords for any other loading.
  std::uint32_t image_end = kMemoryWords;
  // The words written since the reset that were decoded again since: the others show as
  // Kind::Written in `ops`, so that the stores of the run loop mark nothing more.
  std::vector<bool> written;
  // Per instruction of the scan: the flags its effect can set (bit kFlagZ.. of each).
  std::vector<std::uint8_t> flags_set;

  Stop stop = Stop::None;
  StopDetail detail;

  // The history: the last steps and the words they wrote, oldest first.
  std::size_t history_limit = 10000;
  std::deque<StepRecord> history;
  std::deque<MemoryChange> writes;
  std::size_t writes_dropped = 0;  // writes dropped from the front with their steps
  bool recording = false;          // the step being run logs its writes into `writes`, its reads into `reads`
  std::vector<MemoryRead> reads;   // the reads of the last step recorded

  // The generic run's scratch.
  std::vector<Value> stack;
  std::vector<std::uint16_t> locals;

  // M[address] := word; the step decoded there goes, since its word changes.
  void write(std::uint16_t address, std::uint16_t word) {
    if (recording) writes.push_back(MemoryChange{address, mem[address], word});
    mem[address] = word;
    ops[address].kind = Kind::Written;
  }
  // The step decoded at `address` goes (decoded again when PC comes to it), and whether its
  // word was written is kept.
  void forget_step(std::uint16_t address) {
    if (ops[address].kind == Kind::Written) written[address] = true;
    ops[address] = Op{};
  }
  // The template a word decodes to, looked up once per word.
  std::int32_t template_of(std::uint16_t word);
};

// The decoded steps of every address, and the one past the last that takes PC round.
inline std::vector<Op> fresh_ops() {
  std::vector<Op> ops(kMemoryWords + 1);
  ops.back().kind = Kind::Wrap;  // k: 0, where PC goes
  return ops;
}

inline Op stop_op(Stop why) { return Op{Kind::Stops, 0, 0, static_cast<std::uint8_t>(why), 0, 0}; }

// The step of the word at `address` (decode.cpp).
Op compile_at(Machine::Impl& m, std::uint16_t address);

// Runs at most `max_steps` steps from PC; `done` says how many were done (execute.cpp).
// With Record, each write is logged (run one step at a time then).
template <bool Record>
Stop execute(Machine::Impl& m, std::uint64_t max_steps, std::uint64_t& done);

}  // namespace z7::sim
