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

// The program with the slots and PC as constants and every pure operation on constants
// done. PC stays a read of the machine after a store into it. Jump targets follow the
// operations they pointed at. A constant keeps its exact value beside its word, so that a
// carry(...) of constants reads what the program would.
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
    const auto n = static_cast<std::size_t>(pops(op.code));
    const bool all_known = is_pure(op.code) && std::all_of(known.end() - static_cast<std::ptrdiff_t>(n), known.end(),
                                                           [](const std::optional<Value>& v) { return v.has_value(); });
    if (all_known) {
      const Value a = *known[known.size() - n];
      const Value b = n == 2 ? *known.back() : Value{};
      const Value v = apply_pure(op.code, a, b);
      out.resize(out.size() - n);
      known.resize(known.size() - n);
      out.push_back(EffectOp{Code::Const, v.word()});
      known.emplace_back(v);
      continue;
    }
    known.resize(known.size() - n);
    for (int p = 0; p < pushes(op.code); ++p) {
      known.push_back(op.code == Code::Const ? std::optional<Value>(word_value(static_cast<std::uint16_t>(op.arg)))
                                             : std::nullopt);
    }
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
  bool constant_is(std::uint16_t v) {
    std::uint16_t k = 0;
    return constant(k) && k == v;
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
  const std::size_t at = s.position();
  if (!s.reg(op.c)) {
    s.seek(at);
    if (!s.constant(op.k)) return std::nullopt;
    form = Form::RK;
  }
  const EffectOp* operation = s.take();
  if (operation == nullptr) return std::nullopt;
  const EffectOp* set_flags = s.next_if(Code::SetFlags);
  if (!s.is(stores ? Code::StoreReg : Code::Discard) || !s.end()) return std::nullopt;
  if (is_shift(operation->code) && op.k >= 16) return std::nullopt;
  const int flags = fused_flags(set_flags, operation->code, form, op.k);
  if (flags < 0) return std::nullopt;
  std::optional<Kind> kind = alu_kind(operation->code, form, flags, stores);
  if (!kind) return std::nullopt;
  op.kind = *kind;
  return op;
}

// The shapes that start with a constant d: stores into R[d], OUT[d] = R[b], PC = d.
std::optional<Op> constant_first_shape(Shape& s, std::uint16_t d) {
  const std::size_t after = s.position();
  const auto dst = static_cast<std::uint8_t>(d & 0xF);
  if (std::optional<Op> op = alu_shape(s, true, dst)) return op;
  std::uint8_t b = 0;
  std::uint16_t k = 0;
  std::uint16_t k2 = 0;
  s.seek(after);
  if (s.reg(b) && s.is(Code::StoreReg) && s.end()) return Op{Kind::Mov, dst, b, 0, 0, 0};
  s.seek(after);
  if (s.constant(k) && s.is(Code::StoreReg) && s.end()) return Op{Kind::LoadK, dst, 0, 0, k, 0};
  s.seek(after);
  if (s.reg(b) && s.constant(k) && s.is(Code::And) && s.constant(k2) && s.is(Code::Or) && s.is(Code::StoreReg) &&
      s.end()) {
    return Op{Kind::MaskOr, dst, b, 0, k, k2};
  }
  s.seek(after);
  if (s.constant(k2) && s.reg(b) && s.constant(k) && s.is(Code::And) && s.is(Code::Or) && s.is(Code::StoreReg) &&
      s.end()) {
    return Op{Kind::MaskOr, dst, b, 0, k, k2};
  }
  s.seek(after);
  if (s.reg(b) && s.is(Code::Mem) && s.is(Code::StoreReg) && s.end()) return Op{Kind::Load, dst, b, 0, 0, 0};
  s.seek(after);
  if (s.is(Code::Sp) && s.is(Code::Mem) && s.is(Code::StoreReg) && s.is(Code::Sp) && s.constant_is(1) &&
      s.is(Code::Add) && s.is(Code::StoreSp) && s.end()) {
    return Op{Kind::Pop, dst, 0, 0, 0, 0};
  }
  s.seek(after);
  if (s.constant(k) && s.is(Code::In) && s.is(Code::StoreReg) && s.end()) {
    return Op{Kind::In, dst, 0, 0, static_cast<std::uint16_t>(k & 0xF), 0};
  }
  s.seek(after);
  if (s.reg(b) && s.is(Code::StoreOut) && s.end())
    return Op{Kind::Out, b, 0, 0, static_cast<std::uint16_t>(d & 0xF), 0};
  s.seek(after);
  if (s.is(Code::StorePc) && s.end()) return Op{Kind::Jump, 0, 0, 0, d, 0};
  return std::nullopt;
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

// The fused step of a folded program, if it has one of the shapes.
std::optional<Op> fuse(const std::vector<EffectOp>& f) {
  if (f.empty()) return Op{Kind::Nop, 0, 0, 0, 0, 0};
  Shape s(f);
  if (s.is(Code::Halt) && s.end()) return Op{Kind::Halt, 0, 0, 0, 0, 0};
  s.seek(0);
  std::uint16_t d = 0;
  if (s.constant(d)) {
    if (std::optional<Op> op = constant_first_shape(s, d)) return op;
  }
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint16_t k = 0;
  std::uint16_t k2 = 0;
  s.seek(0);
  if (std::optional<Op> op = alu_shape(s, false, 0)) return op;
  s.seek(0);
  if (s.reg(a) && s.reg(b) && s.is(Code::StoreMem) && s.end()) return Op{Kind::Store, a, b, 0, 0, 0};
  s.seek(0);
  if (s.reg(a) && s.is(Code::StorePc) && s.end()) return Op{Kind::JumpReg, a, 0, 0, 0, 0};
  s.seek(0);
  if (std::optional<Op> op = jump_if_shape(s, f.size())) return op;
  s.seek(0);
  if (s.is(Code::Sp) && s.constant_is(1) && s.is(Code::Sub) && s.is(Code::StoreSp) && s.is(Code::Sp)) {
    const std::size_t at = s.position();
    if (s.constant(k) && s.is(Code::StoreMem) && s.constant(k2) && s.is(Code::StorePc) && s.end()) {
      return Op{Kind::Call, 0, 0, 0, k, k2};
    }
    s.seek(at);
    if (s.reg(a) && s.is(Code::StoreMem) && s.end()) return Op{Kind::Push, a, 0, 0, 0, 0};
  }
  s.seek(0);
  if (s.is(Code::Sp) && s.is(Code::Mem) && s.is(Code::StorePc) && s.is(Code::Sp) && s.constant_is(1) &&
      s.is(Code::Add) && s.is(Code::StoreSp) && s.end()) {
    return Op{Kind::Ret, 0, 0, 0, 0, 0};
  }
  return std::nullopt;
}

}  // namespace

Op compile_at(Machine::Impl& m, std::uint16_t address) {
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
