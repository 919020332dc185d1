// Follows an effect's postfix program without the machine's state: every value is a known
// word, PC or SP (or the word at SP) plus a constant, a register's value, or unknown, and a
// condition that is not known is taken both ways. Once per instruction with its slots
// unknown (how it reads each constant field), once per code word with its slots known
// (where PC goes, the stack, the registers). Reads the compiled effects and the code
// words; writes InstructionEffect and WordEffect.
#include "tool/lint_effects.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#include "sim/simulator.hpp"
#include "sim/values.hpp"

namespace z7::tool {

using sim::Code;

namespace {

// A program forks at each condition it cannot decide; past this many paths it is not
// followed at all (no effect a teacher writes comes near it).
constexpr std::size_t kMaxPaths = 64;

// A value of the program as lint follows it.
struct Abstract {
  // Register, StackWord and Unknown values absorb no offset in pure(): only PC and SP keep their
  // kind when a constant is added or subtracted, so R[1] + 1 becomes Unknown, with bit 1 left in
  // regs.
  enum class Kind : std::uint8_t { Known, Pc, Sp, StackWord, Register, Unknown };
  Kind kind = Kind::Unknown;
  std::uint16_t word = 0;  // Known: the word; Pc, Sp: what is added to PC or SP as they were
                           // before the instruction; StackWord: M[SP + word]
  std::uint8_t reg = 0;    // Register: R[reg]
  std::uint16_t regs = 0;  // the registers the value is made of
  bool other = false;      // made of memory, an input, a flag, PC or SP
  // Bit s stands for slot s. An operation on the value clears the mask, except a Cat of two values
  // that both have one, so a nonzero mask means that the digits of the code word are still
  // unchanged.
  std::uint8_t raw = 0;    // the slots whose digits it is as they are (a slot, or slots joined)
};

Abstract known(std::uint16_t w) { return Abstract{Abstract::Kind::Known, w}; }

// Merges where both operands came from, so that store_register can still tell whether an unknown
// result rests only on constants. raw is left at 0, because the result no longer has the digits of
// a field.
Abstract unknown_of(const Abstract& a, const Abstract& b) {
  Abstract v;
  v.regs = static_cast<std::uint16_t>(a.regs | b.regs);
  v.other = a.other || b.other;
  return v;
}

// A read of the machine that lint does not follow.
Abstract other() {
  Abstract v;
  v.other = true;
  return v;
}

// How an operation reads a value that is a field's digits as they are.
FieldReading reading_of(Code code) {
  // Operations that are not listed count as Unsigned, plain stores included: a four-bit field
  // written as -1 and stored in a register arrives as 15, so its sign matters there.
  switch (code) {
    case Code::And:
    case Code::Or:
    case Code::Xor:
    case Code::Not:
    case Code::Eq:
    case Code::Ne:
    case Code::LNot:
    case Code::LAnd:
    case Code::LOr:
    case Code::Reg:
    case Code::JumpIfZero:
    case Code::StoreFlag:
    case Code::SetFlags:
    case Code::Discard: return FieldReading::Bits;
    default: return FieldReading::Unsigned;
  }
}

// One operation that took a field's digits as they are. `at` is the operation's index in the
// effect's program, which opposite() later uses to find the one operation that must differ.
struct Use {
  std::uint8_t raw = 0;
  FieldReading reading = FieldReading::Bits;
  Code code = Code::Const;
  std::size_t at = 0;
};

// What the paths of one program did, gathered.
struct Gathered {
  // When this is set the other members hold only what was gathered before the limit, so callers
  // must test it first. word() also sets it for an effect that is absent or has errors.
  bool too_many = false;
  bool falls = false;
  bool halts = false;
  bool lost = false;
  bool returns = false;
  std::vector<std::pair<bool, std::uint16_t>> jumps;  // relative to the address, and the word
  std::optional<std::uint16_t> call_return;           // relative to the address
  // Becomes false when a path ends with an SP that is not the old SP plus a constant, or when two
  // paths move SP by different amounts; run() then drops sp_change.
  bool sp_known = true;
  std::optional<std::int32_t> sp_change;
  std::uint16_t written = 0;
  // Starts with every bit set because end() narrows it with an AND per path. Registers that no
  // path writes keep their bit, so the mask means something only together with `written`.
  std::uint16_t constant_load = 0xFFFF;
  std::uint16_t address_of = 0;
  bool stores = false;
  bool reads_memory = false;
  std::uint8_t memory_slots = 0;  // the slots of a register read as a memory address
  std::vector<Use> uses;
};

// The machine as one path sees it. A fork copies the whole struct, so writes made after the fork
// stay in their own branch.
struct Path {
  std::size_t ip = 0;
  std::vector<Abstract> stack;
  std::vector<Abstract> locals;
  Abstract sp{Abstract::Kind::Sp, 0};
  // Empty until the path writes PC. That is how end() tells an instruction that falls through from
  // one that jumps to the next address itself.
  std::optional<Abstract> pc;
  std::optional<std::pair<std::uint16_t, Abstract>> pushed;  // the last word stored at SP + k: k, value
  std::uint16_t constant_load = 0;
  std::uint16_t written = 0;
};

class Follower {
 public:
  // Takes a compiled program that is stated and has no errors, since the stack is popped without
  // checks. With `shifts` null the slots stay unknown and `word` is not read; otherwise the digits
  // of the slots are cut from `word`. The code is held by reference and must outlive the follower.
  Follower(const std::vector<sim::EffectOp>& code, std::int32_t locals, const std::array<int, 4>* shifts,
           std::uint16_t word)
      : code_(code), shifts_(shifts), word_(word) {
    Path start;
    start.locals.assign(static_cast<std::size_t>(locals), known(0));
    paths_.push_back(std::move(start));
  }

  Gathered run() {
    std::size_t started = 1;
    while (!paths_.empty()) {
      // The newest fork is taken first. The order decides which of two equally strong uses of a
      // field instruction() meets first.
      Path p = std::move(paths_.back());
      paths_.pop_back();
      if (!follow(p, started)) {
        g_.too_many = true;
        return g_;
      }
    }
    if (!g_.sp_known) g_.sp_change.reset();
    return g_;
  }

 private:
  // Only values that are still a field's digits are recorded. After arithmetic raw is 0, so a
  // field is judged by the first operation that takes it on a path, not by what happens to the
  // result.
  void use(const Abstract& v, Code code, std::size_t at, FieldReading reading) {
    if (v.raw != 0) g_.uses.push_back(Use{v.raw, reading, code, at});
  }
  void use(const Abstract& v, Code code, std::size_t at) { use(v, code, at, reading_of(code)); }

  Abstract slot(int s) const {
    Abstract v;
    // The mask is set in both modes, so a field can be traced even when its digits are known.
    v.raw = static_cast<std::uint8_t>(1u << s);
    if (shifts_ != nullptr) {
      const int shift = (*shifts_)[static_cast<std::size_t>(s)];
      v.kind = Abstract::Kind::Known;
      // A negative shift gives the digit 0. With the word 0x1234 and a shift of 8, the slot is 2.
      v.word = shift < 0 ? 0 : static_cast<std::uint16_t>((word_ >> shift) & 0xF);
    }
    return v;
  }

  Abstract pure(Code code, const Abstract& a, const Abstract& b, std::size_t at) {
    const bool unary = sim::operation(code).pops == 1;
    if (code == Code::Sext) {
      // sext to the width of the field it reads: the field has a sign.
      const bool own = b.kind == Abstract::Kind::Known && b.word == 4 * std::popcount(a.raw);
      // One slot is four bits wide, so sext(slot, 4) is Signed, and two joined slots need the
      // width 8. With another or an unknown width the sign bit of the field is not the one
      // extended, and the reading is Unsigned.
      use(a, code, at, own ? FieldReading::Signed : FieldReading::Unsigned);
      use(b, code, at);
    } else {
      use(a, code, at);
      if (!unary) use(b, code, at);
    }
    using K = Abstract::Kind;
    const bool a_known = a.kind == K::Known;
    const bool b_known = unary || b.kind == K::Known;
    if (a_known && b_known) {
      // Known operands go through the simulator's own operation, so lint and the run agree on the
      // result. The result has no registers and no other source, which makes it a constant for
      // store_register.
      Abstract v = known(sim::apply_pure(code, sim::word_value(a.word), sim::word_value(unary ? 0 : b.word)).word());
      if (code == Code::Cat && a.raw != 0 && b.raw != 0) v.raw = static_cast<std::uint8_t>(a.raw | b.raw);
      return v;
    }
    // PC, SP or the word at SP plus or minus a constant.
    const bool offset_kind = a.kind == K::Pc || a.kind == K::Sp;
    // Offsets wrap at sixteen bits: SP plus 0xFFFF is SP minus 1, and end() turns the word back
    // into a signed change. A constant minus PC or SP is not of this form and becomes Unknown.
    if (code == Code::Add && offset_kind && b_known)
      return Abstract{a.kind, static_cast<std::uint16_t>(a.word + b.word)};
    if (code == Code::Add && a_known && (b.kind == K::Pc || b.kind == K::Sp)) {
      return Abstract{b.kind, static_cast<std::uint16_t>(a.word + b.word)};
    }
    if (code == Code::Sub && offset_kind && b_known)
      return Abstract{a.kind, static_cast<std::uint16_t>(a.word - b.word)};
    Abstract v = unknown_of(a, unary ? Abstract{} : b);
    // Without this, a constant split over slots 2 and 3 would lose its identity when joined while
    // the slots are unknown; the masks 0b0100 and 0b1000 give 0b1100, the whole field.
    if (code == Code::Cat && a.raw != 0 && b.raw != 0) v.raw = static_cast<std::uint8_t>(a.raw | b.raw);
    return v;
  }

  // With an unknown index any register may be the target, so all of them count as written. That is
  // the case for R[slot] when the slots are unknown, so the per-register masks are useful only for
  // a concrete word.
  void store_register(Path& p, const Abstract& index, const Abstract& value) {
    if (index.kind != Abstract::Kind::Known) {
      p.written = 0xFFFF;
      return;
    }
    const auto bit = static_cast<std::uint16_t>(1u << (index.word & 0xF));
    p.written |= bit;
    // The register's own old bits are allowed, so a word that sets the upper half of R[3] and
    // keeps the lower half still counts as a constant load. Bits of another register, memory, an
    // input or a flag rule it out.
    const bool constant = !value.other && (value.regs & ~bit) == 0;
    // The last write on the path decides: a constant sets the bit, and a later write of something
    // else clears it again.
    p.constant_load = constant ? static_cast<std::uint16_t>(p.constant_load | bit)
                               : static_cast<std::uint16_t>(p.constant_load & ~bit);
  }

  // Adds a finished path to the totals. The registers and SP are merged before the exits are told
  // apart, so a path that halts also counts in `written` and in the agreement on SP.
  void end(const Path& p, bool halted) {
    using K = Abstract::Kind;
    g_.written |= p.written;
    // A register that this path leaves alone keeps its bit, so only paths that write a register
    // can stop it from being a constant load.
    g_.constant_load &= static_cast<std::uint16_t>(p.constant_load | ~p.written);
    std::optional<std::int32_t> sp;
    if (p.sp.kind == K::Sp) sp = static_cast<std::int16_t>(p.sp.word);
    if (!sp || (g_.sp_change && *g_.sp_change != *sp)) g_.sp_known = false;
    if (sp && !g_.sp_change) g_.sp_change = sp;
    if (halted) {
      g_.halts = true;
      return;
    }
    if (!p.pc) {
      g_.falls = true;
      return;
    }
    const Abstract& pc = *p.pc;
    if (pc.kind == K::Known || pc.kind == K::Pc) {
      // A target relative to PC is kept as an offset with its mark, so the result does not depend
      // on the address and word() can cache it per code word.
      g_.jumps.emplace_back(pc.kind == K::Pc, pc.word);
      // A call: the word on the new top of the stack is an address after this one.
      if (p.pushed && sp && static_cast<std::uint16_t>(*sp) == p.pushed->first && p.pushed->second.kind == K::Pc) {
        // For SP = SP - 1, M[SP] = PC + 1, PC = K, the store is remembered at 0xFFFF, SP ends at
        // -1, the same place, and the value kept here is 1.
        g_.call_return = p.pushed->second.word;
      }
      return;
    }
    // PC must come from M[SP + k] with SP ending at k + 1. PC = M[SP] with SP = SP + 1 has k = 0
    // and a change of 1; the same read without the pop ends as lost.
    if (pc.kind == K::StackWord && sp && static_cast<std::uint16_t>(pc.word + 1) == static_cast<std::uint16_t>(*sp)) {
      g_.returns = true;
      return;
    }
    g_.lost = true;
  }

  // Runs one path to its end, pushing the paths it forks into; false past kMaxPaths.
  bool follow(Path& p, std::size_t& started) {
    using K = Abstract::Kind;
    std::vector<Abstract>& st = p.stack;
    auto pop = [&st]() {
      Abstract v = st.back();
      st.pop_back();
      return v;
    };
    while (p.ip < code_.size()) {
      const std::size_t at = p.ip;
      // ip moves on before the operation runs, so that the jumps below can simply overwrite it.
      const sim::EffectOp op = code_[p.ip++];
      switch (op.code) {
        case Code::Const:
        case Code::Negative: st.push_back(known(static_cast<std::uint16_t>(op.arg))); break;
        case Code::Slot: st.push_back(slot(op.arg)); break;
        // The copy keeps the slot mask, so a field that passes through a local is still traced to
        // its later use.
        case Code::Local: st.push_back(p.locals[static_cast<std::size_t>(op.arg)]); break;
        // After a write of PC the effect reads the new value; before it, PC is the address of the
        // instruction itself with offset 0.
        case Code::Pc: st.push_back(p.pc ? *p.pc : Abstract{K::Pc, 0}); break;
        case Code::Sp: st.push_back(p.sp); break;
        case Code::Flag: st.push_back(other()); break;
        case Code::Reg: {
          const Abstract i = pop();
          use(i, op.code, at);
          Abstract v;
          if (i.kind == K::Known) {
            v.kind = K::Register;
            v.reg = static_cast<std::uint8_t>(i.word & 0xF);
            v.regs = static_cast<std::uint16_t>(1u << v.reg);
          } else {
            v.regs = 0xFFFF;
          }
          st.push_back(v);
          break;
        }
        case Code::Mem: {
          const Abstract a = pop();
          use(a, op.code, at);
          g_.reads_memory = true;
          // Only a register used directly as the address counts. R[a] + 1 is no longer of kind
          // Register by then and leaves the mask alone.
          if (a.kind == K::Register) g_.address_of |= static_cast<std::uint16_t>(1u << a.reg);
          Abstract v = other();
          if (a.kind == K::Sp) {
            // Keeps the offset from SP, which end() needs to recognise a return. The value stays
            // marked as made of memory, so loading it into a register is no constant load.
            v.kind = K::StackWord;
            v.word = a.word;
          }
          st.push_back(v);
          break;
        }
        case Code::In:
          use(pop(), op.code, at);
          st.push_back(other());
          break;
        case Code::StoreReg: {
          // The value lies on top of the index, so it is popped first; StoreMem and StoreOut have
          // the same order.
          const Abstract v = pop();
          const Abstract i = pop();
          use(v, op.code, at);
          store_register(p, i, v);
          break;
        }
        case Code::StoreMem: {
          const Abstract v = pop();
          const Abstract a = pop();
          use(v, op.code, at);
          use(a, op.code, at);
          if (a.kind == K::Register) g_.address_of |= static_cast<std::uint16_t>(1u << a.reg);
          // Only the last store relative to SP is kept. A call that stores something else there
          // after its return address is therefore not recognised as a call.
          if (a.kind == K::Sp) p.pushed = std::make_pair(a.word, v);
          g_.stores = true;
          break;
        }
        case Code::StoreOut: {
          g_.stores = true;
          const Abstract v = pop();
          use(pop(), op.code, at);
          // The value sent to a port is recorded as bits, overriding the default for StoreOut,
          // which applies to the port number.
          use(v, op.code, at, FieldReading::Bits);
          break;
        }
        case Code::StorePc: {
          const Abstract v = pop();
          use(v, op.code, at);
          // Writing PC does not end the path: the rest of the effect still runs, and end() looks
          // at the last value written.
          p.pc = v;
          break;
        }
        case Code::StoreSp: {
          const Abstract v = pop();
          use(v, op.code, at);
          // An SP that is not the old SP plus a constant becomes Unknown, which makes the change
          // of the whole effect unknown in end().
          p.sp = v.kind == K::Sp ? v : Abstract{};
          break;
        }
        case Code::StoreFlag:
        case Code::Discard: use(pop(), op.code, at); break;
        case Code::StoreLocal: p.locals[static_cast<std::size_t>(op.arg)] = pop(); break;
        case Code::SetFlags: break;
        case Code::JumpIfZero: {
          const Abstract c = pop();
          use(c, op.code, at);
          // A known condition takes one branch and costs no path, so conditions on slots are
          // decided when a concrete word is followed.
          if (c.kind == K::Known) {
            if (c.word == 0) p.ip = static_cast<std::size_t>(op.arg);
            break;
          }
          // `started` counts the paths of the whole run, not those still waiting: the first is 1,
          // and the fork that would make the 65th gives up.
          if (++started > kMaxPaths) return false;
          Path taken = p;
          taken.ip = static_cast<std::size_t>(op.arg);
          paths_.push_back(std::move(taken));
          break;
        }
        case Code::Jump: p.ip = static_cast<std::size_t>(op.arg); break;
        case Code::Halt: end(p, true); return true;
        default:
          if (sim::operation(op.code).pops == 1) {
            st.back() = pure(op.code, st.back(), Abstract{}, at);
          } else {
            const Abstract b = pop();
            st.back() = pure(op.code, st.back(), b, at);
          }
          break;
      }
    }
    end(p, false);
    return true;
  }

  const std::vector<sim::EffectOp>& code_;
  const std::array<int, 4>* shifts_;
  std::uint16_t word_;
  std::vector<Path> paths_;
  Gathered g_;
};

// Compares where the operands sit, not the fixed digits: apart from registers and constants, two
// slots of the same kind match whatever they hold. The nibble matters for constants, because the
// same operand may be spread over several slots.
bool same_place(const SlotContent& a, const SlotContent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == SlotContent::Kind::Register) return a.operand == b.operand;
  if (a.kind == SlotContent::Kind::Constant) return a.operand == b.operand && a.nibble == b.nibble;
  return true;
}

bool ops_equal(const sim::EffectOp& a, const sim::EffectOp& b) { return a.code == b.code && a.arg == b.arg; }

}  // namespace

struct EffectReader::Impl {
  // The scan is kept by reference and must outlive the reader. The decoder is declared before
  // template_instruction, since members are built in that order and the latter is made from it.
  explicit Impl(const DescriptionScan& scan)
      : scan(scan),
        effects(sim::parse_effects(scan)),
        decoder(scan.instr_list),
        template_instruction(sim::template_instructions(scan.instr_list, decoder)) {
    for (const CodeTemplate& t : decoder.templates()) shifts.push_back(sim::slot_shifts(t));
  }

  const DescriptionScan& scan;
  sim::EffectSet effects;
  WordDecoder decoder;
  std::vector<std::size_t> template_instruction;
  std::vector<std::array<int, 4>> shifts;
  std::vector<std::optional<InstructionEffect>> instructions;
  // Keyed by the code word alone, because jumps and return addresses are stored relative to PC; a
  // word found at many addresses is followed once.
  std::unordered_map<std::uint16_t, std::pair<Gathered, bool>> words;  // bool: runs
};

EffectReader::EffectReader(const DescriptionScan& scan) : impl_(std::make_unique<Impl>(scan)) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
EffectReader::~EffectReader() = default;

bool EffectReader::any_stated() const { return impl_->effects.any_stated; }

const InstructionEffect& EffectReader::instruction(std::size_t i) {
  Impl& m = *impl_;
  // The first call makes room for every effect, so later calls with an index in that range do not
  // move the vector and references returned earlier stay valid.
  if (m.instructions.size() <= i) m.instructions.resize(std::max(i + 1, m.effects.effects.size()));
  std::optional<InstructionEffect>& known = m.instructions[i];
  if (known) return *known;
  known.emplace();
  InstructionEffect& out = *known;
  if (i >= m.effects.effects.size() || i >= m.scan.instr_list.size()) return out;
  const sim::Effect& e = m.effects.effects[i];
  out.data = e.data;
  out.line = e.line;
  out.known = e.stated && !e.broken && !e.data;
  const InstrDef& def = m.scan.instr_list[i];
  const CodeTemplate t = model_template(def);
  // Filled before the test of `known`, so callers find one entry per constant operand, marked
  // Unread, even when the effect is not known.
  out.constants.assign(static_cast<std::size_t>(std::max(def.Const, 0)), ConstantReading{});
  if (!out.known) return out;
  // The slots are left unknown, so both sides of a condition on an operand are followed and the
  // readings hold for every word of the instruction.
  const Gathered g = Follower(e.code, e.locals, nullptr, 0).run();
  if (g.too_many) {
    out.known = false;
    return out;
  }
  out.reads_memory = g.reads_memory;
  for (std::size_t j = 0; j < out.constants.size(); ++j) {
    std::uint8_t slots = 0;
    for (std::size_t s = 0; s < 4; ++s) {
      if (t.slots[s].kind == SlotContent::Kind::Constant && static_cast<std::size_t>(t.slots[s].operand) == j) {
        slots = static_cast<std::uint8_t>(slots | 1u << s);
      }
    }
    ConstantReading& c = out.constants[j];
    c.width = 4 * std::popcount(slots);
    if (slots == 0) continue;
    for (const Use& u : g.uses) {
      // The operation must take the whole field: for a constant in slots 2 and 3, a use of slot 3
      // alone is ignored.
      if ((u.raw & slots) != slots) continue;
      // Relies on the order of FieldReading, from Unread up to Unsigned. The strict comparison
      // keeps the first use among equals, and opposite() turns that operation.
      if (u.reading > c.reading) {
        c.reading = u.reading;
        c.use = u.code;
        c.at = u.at;
      }
    }
  }
  // The register operand that a path reads memory at: R[slot] under M[...].
  for (std::size_t k = 0; k + 2 < e.code.size(); ++k) {
    // Matches three operations in a row, so an address such as R[slot] + 1 is not found. The
    // search stops at the first match, even when its slot holds no register operand.
    if (e.code[k].code != Code::Slot || e.code[k + 1].code != Code::Reg || e.code[k + 2].code != Code::Mem) continue;
    const SlotContent& s = t.slots[static_cast<std::size_t>(e.code[k].arg) & 3];
    if (s.kind == SlotContent::Kind::Register) out.address_register = s.operand;
    break;
  }
  return out;
}

WordEffect EffectReader::word(std::uint16_t word, std::uint16_t address) {
  Impl& m = *impl_;
  // A new entry starts as a word that does not run; it is filled below and reused for every later
  // address.
  auto [it, added] = m.words.try_emplace(word);
  if (added) {
    const std::int32_t t = sim::running_template(m.decoder, m.template_instruction, m.effects, word);
    if (t < 0) {
      it->second.second = false;  // data, or no instruction: the run stops here
    } else {
      const std::size_t i = m.template_instruction[static_cast<std::size_t>(t)];
      const sim::Effect& e = m.effects.effects[i];
      it->second.second = true;
      if (e.stated && !e.broken) {
        it->second.first = Follower(e.code, e.locals, &m.shifts[static_cast<std::size_t>(t)], word).run();
      } else {
        it->second.first.too_many = true;  // not known
      }
    }
  }
  const auto& [g, runs] = it->second;
  WordEffect out;
  out.runs = runs;
  out.known = runs && !g.too_many;
  if (!out.known) return out;
  out.falls = g.falls;
  out.halts = g.halts;
  out.lost = g.lost;
  out.returns = g.returns;
  for (const auto& [relative, w] : g.jumps) {
    // The sum wraps at sixteen bits: an offset of 0xFFFE at address 0x0100 gives 0x00FE.
    out.jumps.push_back(relative ? static_cast<std::uint16_t>(address + w) : w);
  }
  if (g.call_return) out.call_return = static_cast<std::uint16_t>(address + *g.call_return);
  out.sp_change = g.sp_change;
  out.written = g.written;
  // Removes the registers that no path wrote, whose bits are still set from the start value.
  out.constant_load = static_cast<std::uint16_t>(g.constant_load & g.written);
  out.address_of = g.address_of;
  out.stores = g.stores;
  return out;
}

std::optional<std::size_t> EffectReader::opposite(std::size_t i, int j) {
  const InstructionEffect& mine = instruction(i);
  // A known effect also means that `i` is in range for both the instruction list and the effects,
  // which are indexed below without a check.
  if (!mine.known || j < 0 || static_cast<std::size_t>(j) >= mine.constants.size()) return std::nullopt;
  const ConstantReading& c = mine.constants[static_cast<std::size_t>(j)];
  if (c.reading != FieldReading::Unsigned) return std::nullopt;
  Code turned = Code::Const;
  switch (c.use) {
    case Code::Add: turned = Code::Sub; break;
    case Code::Sub: turned = Code::Add; break;
    case Code::Shl: turned = Code::Shr; break;
    case Code::Shr: turned = Code::Shl; break;
    default: return std::nullopt;
  }
  const Impl& m = *impl_;
  const InstrDef& def = m.scan.instr_list[i];
  const std::vector<sim::EffectOp>& code = m.effects.effects[i].code;
  const CodeTemplate t = model_template(def);
  for (std::size_t k = 0; k < m.scan.instr_list.size() && k < m.effects.effects.size(); ++k) {
    const InstrDef& other = m.scan.instr_list[k];
    const sim::Effect& e = m.effects.effects[k];
    if (k == i || !e.stated || e.broken || e.data || e.code.size() != code.size()) continue;
    if (other.Reg != def.Reg || other.Const != def.Const || other.Label != def.Label) continue;
    if (!is_reachable(m.scan.instr_list, other)) continue;
    bool same = true;
    for (std::size_t x = 0; x < code.size() && same; ++x) {
      // The programs must agree in every operation and argument except at the recorded place,
      // where the candidate must have the turned operation: if ADDI has Add at index 4, its
      // partner has Sub at index 4.
      same = x == c.at ? e.code[x].code == turned : ops_equal(e.code[x], code[x]);
    }
    if (!same) continue;
    const CodeTemplate u = model_template(other);
    for (std::size_t s = 0; s < 4 && same; ++s) same = same_place(t.slots[s], u.slots[s]);
    if (same) return k;
  }
  return std::nullopt;
}

InstructionDeed EffectReader::deed(std::size_t i) {
  const InstructionEffect& mine = instruction(i);
  if (!mine.known) return {};
  Impl& m = *impl_;
  const InstrDef& def = m.scan.instr_list[i];
  const CodeTemplate t = model_template(def);
  if (!t.decodable || !is_reachable(m.scan.instr_list, def)) return {};
  // The word with every operand 0, which the run must take for this instruction.
  const std::int32_t running = sim::running_template(m.decoder, m.template_instruction, m.effects, t.literal_value);
  // With all operands 0 the word may belong to another instruction that the decoder prefers; its
  // effect would then be taken for this one's.
  if (running < 0 || m.template_instruction[static_cast<std::size_t>(running)] != i) return {};
  // Any address would do, since it only has to give a return address to compare: a call that
  // returns to the next word gives 0x101.
  constexpr std::uint16_t kAt = 0x100;
  const WordEffect w = word(t.literal_value, kAt);
  if (!w.known) return {};
  const std::vector<sim::EffectOp>& code = m.effects.effects[i].code;
  auto has = [&code](Code c) {
    return std::any_of(code.begin(), code.end(), [c](const sim::EffectOp& op) { return op.code == c; });
  };
  // The slot of op k names register operand `operand` of the line.
  auto register_slot = [&](std::size_t k, int operand) {
    if (k >= code.size() || code[k].code != Code::Slot) return false;
    const SlotContent& s = t.slots[static_cast<std::size_t>(code[k].arg) & 3];
    return s.kind == SlotContent::Kind::Register && s.operand == operand;
  };
  const bool plain = !w.halts && !w.lost && !w.returns && !w.call_return;
  // An SP change that is not known is read as 1, so it fails the test just like a real move of the
  // stack.
  const bool goes_on = plain && w.falls && w.jumps.empty() && w.sp_change.value_or(1) == 0;
  const bool no_writes = w.written == 0 && !w.stores;
  InstructionDeed out;
  if (w.halts && !w.falls && w.jumps.empty() && !w.lost && !w.returns && no_writes) {
    out.deed = Deed::Halt;
  } else if (w.returns && !w.falls && !w.halts && !w.lost && w.jumps.empty() && w.written == 0) {
    out.deed = Deed::Return;
  } else if (def.Label != 0 && def.Const == 1 && def.Reg == 0 && w.jumps.size() == 1 && !w.falls && !w.halts &&
             !w.lost && !w.returns) {
    if (w.call_return && *w.call_return == kAt + 1) out.deed = Deed::Call;
    if (!w.call_return && no_writes && w.sp_change.value_or(1) == 0) out.deed = Deed::Jump;
  } else if (def.Label != 0 && def.Const == 1 && def.Reg == 0 && w.jumps.size() == 1 && w.falls && plain && no_writes &&
             w.sp_change.value_or(1) == 0) {
    // if (F) or if (!F): the flag read just before the jump over the write of PC.
    for (std::size_t k = 0; k + 1 < code.size(); ++k) {
      if (code[k].code != Code::Flag) continue;
      const bool negated = code[k + 1].code == Code::LNot;
      const std::size_t jump = negated ? k + 2 : k + 1;
      if (jump >= code.size() || code[jump].code != Code::JumpIfZero) continue;
      // JumpIfZero skips the write of PC when the flag is 0, so without LNot the instruction jumps
      // on a set flag, and with it on a clear one.
      out = InstructionDeed{Deed::JumpIf, code[k].arg, negated};
      break;
    }
  } else if (def.Reg == 1 && def.Const == 1 && def.Label == 0 && goes_on && w.written == 1 && !w.stores &&
             !mine.reads_memory && !mine.constants.empty() && mine.constants[0].reading == FieldReading::Unsigned) {
    // The branch asks for `written` to be the mask 1: in the word with every operand 0 the
    // register operand is R0, so exactly bit 0 must be set.
    if (mine.constants[0].use == Code::Add) out.deed = Deed::AddConstant;
    if (mine.constants[0].use == Code::Sub) out.deed = Deed::SubConstant;
  } else if (def.Reg == 2 && def.Const == 0 && goes_on) {
    // R[a] - R[b] with its flags, kept nowhere.
    if (no_writes && has(Code::SetFlags) && code.size() >= 5 && register_slot(0, 0) && code[1].code == Code::Reg &&
        register_slot(2, 1) && code[3].code == Code::Reg && code[4].code == Code::Sub && !has(Code::StoreReg) &&
        !has(Code::StoreMem) && !has(Code::StorePc)) {
      // The program must begin with Slot, Reg, Slot, Reg, Sub, in operand order; R[b] - R[a] stays
      // Other. Stores are looked for in the program too, because the word with operands 0 may not
      // take every branch.
      out.deed = Deed::Compare;
    } else if (code.size() == 4 && register_slot(0, 0) && register_slot(1, 1) && code[2].code == Code::Reg &&
               code[3].code == Code::StoreReg) {
      // Exactly four operations: the target's slot, the source's slot, the read and the store, so
      // a move that also sets flags is not matched.
      out.deed = Deed::Move;
    } else if (mine.reads_memory && mine.address_register == 1 && w.written != 0 && !w.stores) {
      out.deed = Deed::Load;
    } else if (w.stores && !mine.reads_memory && w.written == 0 && w.address_of != 0) {
      // Both operands are R0 in this word, so address_of shows only that some register is the
      // address, not which operand it is.
      out.deed = Deed::Store;
    }
  }
  return out;
}

}  // namespace z7::tool
