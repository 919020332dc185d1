// Decodes the word at an address into the step the run loop dispatches on: the instruction
// the word is (WordDecoder, skipping data instructions), then its effect's program with the
// slots' digits and the address put in and the constants folded, matched against the shapes
// that run as one fused case. Reads the machine's memory and effects; writes an Op.
#include <algorithm>
#include <array>
#include <optional>

#include "sim/machine_state.hpp"
#include "sim/values.hpp"

namespace z7::sim {

std::int32_t Machine::Impl::template_of(std::uint16_t word) {
  std::int32_t& known = word_template[word];
  if (known == kNotLookedUp) known = running_template(decoder, def_index, effects, word);
  return known;
}

namespace {

// Added to the word of a folded constant whose exact value is not that word (0FFFFH + 1,
// -1): the word stands for it in every shape but a sum's C and V.
constexpr std::int32_t kNotAWord = 0x10000;

EffectOp constant_op(const Value& v) {
  return EffectOp{Code::Const, is_word(v) ? std::int32_t{v.word()} : v.word() | kNotAWord};
}

// The program with the slots and PC as constants and every pure operation on constants
// done. PC stays a read of the machine after a store into it. Jump targets follow the
// operations they pointed at. A constant keeps its exact value beside its word, so that a
// carry(...) of constants reads what the program would, and a folded constant that is not
// a plain word says so (kNotAWord).
std::vector<EffectOp> folded(const std::vector<EffectOp>& code, const SlotReader& slots, std::uint16_t word,
                             std::uint16_t address) {
  std::vector<EffectOp> out;
  std::vector<std::optional<Value>> known;  // per value on the stack: its value when constant
  std::vector<std::size_t> moved(code.size() + 1, 0);
  bool pc_stored = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    moved[i] = out.size();
    EffectOp op = code[i];
    if (op.code == Code::Slot) op = EffectOp{Code::Const, slots.digit(word, op.arg)};
    if (op.code == Code::Pc && !pc_stored) op = EffectOp{Code::Const, address};
    if (op.code == Code::StorePc) pc_stored = true;
    const auto n = static_cast<std::size_t>(operation(op.code).pops);
    const bool all_known =
        operation(op.code).pure && std::all_of(known.end() - static_cast<std::ptrdiff_t>(n), known.end(),
                                               [](const std::optional<Value>& v) { return v.has_value(); });
    if (all_known) {
      const Value a = *known[known.size() - n];
      const Value b = n == 2 ? *known.back() : Value{};
      const Value v = apply_pure(op.code, a, b);
      out.resize(out.size() - n);
      known.resize(known.size() - n);
      out.push_back(constant_op(v));
      known.emplace_back(v);
      continue;
    }
    if (op.code == Code::Const || op.code == Code::Negative) {
      const Value v = op.code == Code::Const ? word_value(static_cast<std::uint16_t>(op.arg)) : negative_value(op.arg);
      out.push_back(constant_op(v));
      known.emplace_back(v);
      continue;
    }
    known.resize(known.size() - n);
    for (int p = 0; p < operation(op.code).pushes; ++p) known.emplace_back(std::nullopt);
    out.push_back(op);
  }
  moved[code.size()] = out.size();
  for (EffectOp& op : out) {
    if (op.code == Code::Jump || op.code == Code::JumpIfZero)
      op.arg = static_cast<std::int32_t>(moved[static_cast<std::size_t>(op.arg)]);
  }
  return out;
}

// Reads a folded program from its start, one expected operation at a time.
class Shape {
 public:
  explicit Shape(const std::vector<EffectOp>& code) : code_(code) {}

  bool is(Code c) { return next_if(c) != nullptr; }
  const EffectOp* next_if(Code c) {
    if (i_ >= code_.size() || code_[i_].code != c) return nullptr;
    return &code_[i_++];
  }
  bool constant(std::uint16_t& v) {
    const EffectOp* op = next_if(Code::Const);
    if (op != nullptr) v = static_cast<std::uint16_t>(op->arg);
    return op != nullptr;
  }
  // R[k] for a constant k.
  bool reg(std::uint8_t& r) {
    std::uint16_t k = 0;
    if (!constant(k) || !is(Code::Reg)) return false;
    r = static_cast<std::uint8_t>(k & 0xF);
    return true;
  }
  const EffectOp* take() { return i_ < code_.size() ? &code_[i_++] : nullptr; }
  bool end() const { return i_ == code_.size(); }
  std::size_t position() const { return i_; }
  void seek(std::size_t i) { i_ = i; }

 private:
  const std::vector<EffectOp>& code_;
  std::size_t i_ = 0;
};

constexpr int kMaskZN = (1 << kFlagZ) | (1 << kFlagN);
constexpr int kMaskZNC = kMaskZN | (1 << kFlagC);
constexpr int kMaskZNCV = kMaskZNC | (1 << kFlagV);

// The fused ALU kind for an operation, form, flags and store, if there is one.
std::optional<Kind> alu_kind(Code operation, Form form, int flags, bool stores) {
#define Z7_SIM_MATCH(kind, op, f, fl, st) \
  if (operation == Code::op && form == Form::f && flags == (fl) && stores == (st)) return Kind::kind;
  Z7_SIM_ALU_KINDS(Z7_SIM_MATCH)
#undef Z7_SIM_MATCH
  return std::nullopt;
}

bool is_shift(Code c) { return c == Code::Shl || c == Code::Shr; }

// The fused flags of a SetFlags for an ALU operation, or -1 when none fits.
int fused_flags(const EffectOp* set_flags, Code operation, Form form, std::uint16_t k) {
  if (set_flags == nullptr) return kFlagsNone;
  const int mask = set_flags->arg & 0xF;
  const auto kind = static_cast<FlagKind>(set_flags->arg >> 4);
  if (mask == kMaskZN) return kFlagsZN;
  if (mask == kMaskZNCV && kind == FlagKind::Sum) return kFlagsZNCV;
  // A shift by a constant from 1 to 15 sets C; by 0 it keeps C, which leaves ZN.
  if (mask == kMaskZNC && is_shift(operation) && form == Form::RK) return k == 0 ? kFlagsZN : kFlagsZNC;
  return -1;
}

// R[b] OP (R[c] or k) [SetFlags], then StoreReg into `dst` or Discard.
std::optional<Op> alu_shape(Shape& s, bool stores, std::uint8_t dst) {
  Op op;
  op.a = dst;
  if (!s.reg(op.b)) return std::nullopt;
  Form form = Form::RR;
  bool word_constant = true;
  const std::size_t at = s.position();
  if (!s.reg(op.c)) {
    s.seek(at);
    const EffectOp* k = s.next_if(Code::Const);
    if (k == nullptr) return std::nullopt;
    op.k = static_cast<std::uint16_t>(k->arg);
    word_constant = (k->arg & kNotAWord) == 0;
    form = Form::RK;
  }
  const EffectOp* operation = s.take();
  if (operation == nullptr) return std::nullopt;
  const EffectOp* set_flags = s.next_if(Code::SetFlags);
  if (!s.is(stores ? Code::StoreReg : Code::Discard) || !s.end()) return std::nullopt;
  if (is_shift(operation->code) && op.k >= 16) return std::nullopt;
  const int flags = fused_flags(set_flags, operation->code, form, op.k);
  // A fused sum reads C and V from its two words: right only when the constant is its word.
  if (flags < 0 || (flags == kFlagsZNCV && !word_constant)) return std::nullopt;
  std::optional<Kind> kind = alu_kind(operation->code, form, flags, stores);
  if (!kind) return std::nullopt;
  op.kind = *kind;
  return op;
}

// if F PC = k, with F written F, !F, F == 0 or 1, F != 0 or 1.
std::optional<Op> jump_if_shape(Shape& s, std::size_t size) {
  const EffectOp* flag = s.next_if(Code::Flag);
  if (flag == nullptr) return std::nullopt;
  bool when = true;
  std::uint16_t k = 0;
  if (s.is(Code::LNot)) {
    when = false;
  } else {
    const std::size_t at = s.position();
    if (s.constant(k) && k <= 1) {
      if (s.is(Code::Eq)) {
        when = k == 1;
      } else if (s.is(Code::Ne)) {
        when = k == 0;
      } else {
        return std::nullopt;
      }
    } else {
      s.seek(at);
    }
  }
  const EffectOp* skip = s.next_if(Code::JumpIfZero);
  std::uint16_t target = 0;
  if (skip == nullptr || static_cast<std::size_t>(skip->arg) != size || !s.constant(target) || !s.is(Code::StorePc) ||
      !s.end()) {
    return std::nullopt;
  }
  static constexpr std::array<Kind, 4> kJumpIf{Kind::JumpIfZ, Kind::JumpIfN, Kind::JumpIfC, Kind::JumpIfV};
  static constexpr std::array<Kind, 4> kJumpUnless{Kind::JumpUnlessZ, Kind::JumpUnlessN, Kind::JumpUnlessC,
                                                   Kind::JumpUnlessV};
  const auto f = static_cast<std::size_t>(flag->arg & 3);
  return Op{when ? kJumpIf[f] : kJumpUnless[f], 0, 0, 0, target, 0};
}

// Where a fused step keeps a constant of its shape: a register digit (a, b: the constant's
// low digit), a word (k, k2), a port (k: the low digit); One: the constant must be 1.
enum class Into : std::uint8_t { Nothing, A, B, K, K2, Port, One };

struct Part {
  Code code = Code::Unknown;  // past the shape's last part (no folded program holds Unknown)
  Into into = Into::Nothing;  // for a Const
};

struct FusedShape {
  Kind kind;
  std::array<Part, 9> parts;  // the folded program, operation by operation (R[x]: x, Reg)
};

// A shape's constants, by where they go.
constexpr Part kA{Code::Const, Into::A};
constexpr Part kB{Code::Const, Into::B};
constexpr Part kK{Code::Const, Into::K};
constexpr Part kK2{Code::Const, Into::K2};
constexpr Part kPort{Code::Const, Into::Port};
constexpr Part kOne{Code::Const, Into::One};
// The fused steps but the ALU operations and the jumps on a flag, each with its program.
// clang-format off
constexpr FusedShape kShapes[] = {
    {Kind::Nop,     {}},
    {Kind::Halt,    {{{Code::Halt}}}},
    {Kind::Mov,     {{kA, kB, {Code::Reg}, {Code::StoreReg}}}},                                    // R[a] = R[b]
    {Kind::LoadK,   {{kA, kK, {Code::StoreReg}}}},                                                 // R[a] = k
    {Kind::MaskOr,  {{kA, kB, {Code::Reg}, kK, {Code::And}, kK2, {Code::Or}, {Code::StoreReg}}}},  // (R[b] & k) | k2
    {Kind::MaskOr,  {{kA, kK2, kB, {Code::Reg}, kK, {Code::And}, {Code::Or}, {Code::StoreReg}}}},  // k2 | (R[b] & k)
    {Kind::Load,    {{kA, kB, {Code::Reg}, {Code::Mem}, {Code::StoreReg}}}},                       // R[a] = M[R[b]]
    {Kind::Store,   {{kA, {Code::Reg}, kB, {Code::Reg}, {Code::StoreMem}}}},                       // M[R[a]] = R[b]
    {Kind::Jump,    {{kK, {Code::StorePc}}}},                                                      // PC = k
    {Kind::JumpReg, {{kA, {Code::Reg}, {Code::StorePc}}}},                                         // PC = R[a]
    {Kind::Call,    {{{Code::Sp}, kOne, {Code::Sub}, {Code::StoreSp},                              // SP = SP - 1
                      {Code::Sp}, kK, {Code::StoreMem}, kK2, {Code::StorePc}}}},                   // M[SP] = k; PC = k2
    {Kind::Ret,     {{{Code::Sp}, {Code::Mem}, {Code::StorePc},                                    // PC = M[SP]
                      {Code::Sp}, kOne, {Code::Add}, {Code::StoreSp}}}},                           // SP = SP + 1
    {Kind::Push,    {{{Code::Sp}, kOne, {Code::Sub}, {Code::StoreSp},                              // SP = SP - 1
                      {Code::Sp}, kA, {Code::Reg}, {Code::StoreMem}}}},                            // M[SP] = R[a]
    {Kind::Pop,     {{kA, {Code::Sp}, {Code::Mem}, {Code::StoreReg},                               // R[a] = M[SP]
                      {Code::Sp}, kOne, {Code::Add}, {Code::StoreSp}}}},                           // SP = SP + 1
    {Kind::In,      {{kA, kPort, {Code::In}, {Code::StoreReg}}}},                                  // R[a] = IN[p]
    {Kind::Out,     {{kPort, kA, {Code::Reg}, {Code::StoreOut}}}},                                 // OUT[p] = R[a]
};
// clang-format on

// The step of `shape` when the folded program `f` is exactly its parts.
std::optional<Op> fits(const FusedShape& shape, const std::vector<EffectOp>& f) {
  Op op{shape.kind, 0, 0, 0, 0, 0};
  std::size_t i = 0;
  for (const Part& part : shape.parts) {
    if (part.code == Code::Unknown) break;
    if (i == f.size() || f[i].code != part.code) return std::nullopt;
    const auto w = static_cast<std::uint16_t>(f[i++].arg);
    const auto digit = static_cast<std::uint8_t>(w & 0xF);
    switch (part.into) {
      case Into::A: op.a = digit; break;
      case Into::B: op.b = digit; break;
      case Into::K: op.k = w; break;
      case Into::K2: op.k2 = w; break;
      case Into::Port: op.k = digit; break;
      case Into::One:
        if (w != 1) return std::nullopt;
        break;
      case Into::Nothing: break;
    }
  }
  if (i != f.size()) return std::nullopt;
  return op;
}

// The fused step of a folded program, if it has one of the shapes.
std::optional<Op> fuse(const std::vector<EffectOp>& f) {
  for (const FusedShape& shape : kShapes) {
    if (std::optional<Op> op = fits(shape, f)) return op;
  }
  Shape s(f);
  std::uint16_t d = 0;
  if (s.constant(d)) {
    if (std::optional<Op> op = alu_shape(s, true, static_cast<std::uint8_t>(d & 0xF))) return op;
  }
  s.seek(0);
  if (std::optional<Op> op = alu_shape(s, false, 0)) return op;
  s.seek(0);
  return jump_if_shape(s, f.size());
}

}  // namespace

Op compile_at(Machine::Impl& m, std::uint16_t address) {
  if (address >= m.image_end) return stop_op(Stop::ImageEnd);
  const std::uint16_t word = m.mem[address];
  const std::int32_t t = m.template_of(word);
  if (t < 0) return stop_op(Stop::Invalid);
  const auto index = static_cast<std::size_t>(t);
  const Effect& e = m.effects.effects[m.def_index[index]];
  if (!e.stated || e.broken) return stop_op(Stop::NoEffect);
  if (!m.fused) return Op{Kind::Generic, 0, 0, 0, word, 0};
  if (std::optional<Op> fused = fuse(folded(e.code, m.slot_readers[index], word, address))) return *fused;
  return Op{Kind::Generic, 0, 0, 0, word, 0};
}

}  // namespace z7::sim
