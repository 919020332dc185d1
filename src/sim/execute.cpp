// The run loop: dispatches on the decoded step of PC (decoding it on first use, or after
// its word was written), runs the fused steps in place and every other effect through its
// program, and counts the steps up to a limit or a stop. Reads and writes the machine's
// state; an instruction that stops for input leaves it as it found it.
#include <algorithm>
#include <cstring>
#include <optional>

#include "sim/machine_state.hpp"
#include "sim/values.hpp"

namespace z7::sim {

namespace {

// Stores one word for the fused steps. With Record the change is logged before the memory is
// overwritten, as the log needs the old word. The step decoded at that address is marked
// Undecoded, so a program that writes over its own code gets the new word decoded when PC reaches
// it.
template <bool Record>
inline void store_word(Machine::Impl& m, std::uint16_t address, std::uint16_t word) {
  if constexpr (Record) m.writes.push_back(MemoryChange{address, m.mem[address], word});
  m.mem[address] = word;
  m.ops[address].kind = Kind::Undecoded;
}

// One fused operation, specialised by its template arguments so that only the chosen operator and
// flag rule remain in each case of the run loop. FORM picks the second operand: a register for RR,
// otherwise the constant op.k.
template <Code OP, Form FORM, int FLAGS, bool STORES>
inline void alu(std::uint16_t* r, LazyFlags& f, const Op& op) {
  // Both operands are copied before r[op.a] is written, since the destination may also be a source
  // and the flags below still need the old values.
  const std::uint16_t x = r[op.b];
  const std::uint16_t y = FORM == Form::RR ? r[op.c] : op.k;
  std::uint16_t v = 0;
  if constexpr (OP == Code::Add) v = static_cast<std::uint16_t>(x + y);
  if constexpr (OP == Code::Sub) v = static_cast<std::uint16_t>(x - y);
  if constexpr (OP == Code::And) v = static_cast<std::uint16_t>(x & y);
  if constexpr (OP == Code::Or) v = static_cast<std::uint16_t>(x | y);
  if constexpr (OP == Code::Xor) v = static_cast<std::uint16_t>(x ^ y);
  if constexpr (OP == Code::Shl) v = static_cast<std::uint16_t>(x << y);  // y < 16: fused only then
  if constexpr (OP == Code::Shr) v = static_cast<std::uint16_t>(x >> y);
  if constexpr (STORES) r[op.a] = v;
  if constexpr (FLAGS == kFlagsZN || FLAGS == kFlagsZNC) {
    f.value = v;
    set_sources<2>(f, kFromValue);
  }
  if constexpr (FLAGS == kFlagsZNC) {
    // For y from 1 to 15, C is the last bit to leave the word: bit 16 - y going left, bit y - 1
    // going right. With x = 0x8001 and y = 1 both give 1, from bit 15 for Shl and from bit 0 for
    // Shr.
    const unsigned out = OP == Code::Shl ? (x >> (16 - y)) & 1u : (x >> (y - 1)) & 1u;
    f.src[kFlagC] = out != 0 ? kSrcOne : kSrcZero;
  }
  if constexpr (FLAGS == kFlagsZNCV) {
    // The operands are kept beside the result because the 16-bit result alone cannot tell the
    // carry: 0xFFFF + 1 and 0 + 0 both give 0, but only the first carries.
    f.a = x;
    f.b = y;
    f.value = v;
    set_sources<4>(f, OP == Code::Add ? kFromAdd : kFromSub);
  }
}

// The state an instruction that may stop for input puts back when it does.
struct Saved {
  std::array<std::uint16_t, 16> r;
  std::uint16_t sp;
  LazyFlags flags;
  // Sizes are enough here and for the log below: an instruction only appends to them, so cutting
  // them back drops exactly what it added.
  std::size_t outputs;
  std::array<std::uint32_t, kPorts> taken;
  std::size_t logged;
};

// Runs the effect of `word`, the instruction at PC, through its program. Stop::None when it
// was done (PC moved on), Stop::Halt (done, PC kept), or Stop::Input (not done).
Stop run_generic(Machine::Impl& m, std::uint16_t word, std::uint64_t step) {
  // The word must already have a running template: the entry is used as an index, with no test for
  // the negative marks.
  const auto t = static_cast<std::size_t>(m.word_template[word]);
  const Effect& e = m.effects.effects[m.def_index[t]];
  const SlotReader& slots = m.slot_readers[t];
  const std::uint16_t address = m.pc;
  std::vector<MemoryChange> written;  // with reads_input: to put back
  std::optional<Saved> saved;
  // The copy is made only for effects that read input, the ones that may have to be taken back
  // halfway.
  if (e.reads_input) saved = Saved{m.r, m.sp, m.flags, m.outputs.size(), m.taken, m.writes.size()};

  // The depth is known from compiling the effect, so the pushes below need no check and st stays
  // valid through the loop. Locals start at 0 each time the instruction runs.
  if (m.stack.size() < static_cast<std::size_t>(e.stack)) m.stack.resize(static_cast<std::size_t>(e.stack));
  m.locals.assign(static_cast<std::size_t>(e.locals), 0);
  Value* st = m.stack.data();
  std::size_t top = 0;  // values on the stack
  // A new PC waits in next_pc until the program ends, while m.pc keeps the instruction's own
  // address. Reading PC gives that address until the effect assigns PC, and the assigned value
  // afterwards. Without an assignment the following address is used, with 0xFFFF wrapping to 0.
  bool pc_set = false;
  auto next_pc = static_cast<std::uint16_t>(address + 1);

  std::size_t ip = 0;
  while (ip < e.code.size()) {
    const EffectOp& op = e.code[ip++];
    switch (op.code) {
      case Code::Const: st[top++] = word_value(static_cast<std::uint16_t>(op.arg)); break;
      case Code::Negative: st[top++] = negative_value(op.arg); break;
      case Code::Slot: st[top++] = word_value(slots.digit(word, op.arg)); break;
      case Code::Local: st[top++] = word_value(m.locals[static_cast<std::size_t>(op.arg)]); break;
      case Code::Pc: st[top++] = word_value(pc_set ? next_pc : address); break;
      case Code::Sp: st[top++] = word_value(m.sp); break;
      case Code::Flag: st[top++] = truth(flag_value(m.flags, op.arg)); break;
      case Code::Reg: st[top - 1] = word_value(m.r[st[top - 1].word() & 0xF]); break;
      case Code::Mem: st[top - 1] = word_value(m.mem[st[top - 1].word()]); break;
      case Code::In: {
        const int port = st[top - 1].word() & 0xF;
        const auto p = static_cast<std::size_t>(port);
        // The port has no word left, so everything the effect did so far is taken back and the
        // instruction can run again from its start once input is there.
        if (m.taken[p] >= m.inputs[p].size()) {
          m.r = saved->r;
          m.sp = saved->sp;
          m.flags = saved->flags;
          m.outputs.resize(saved->outputs);
          m.taken = saved->taken;
          // Undone from the newest write: if an address went from 5 to 7 and then to 9, it gets 7
          // and then 5. In the other order it would end at 7.
          for (auto w = written.rbegin(); w != written.rend(); ++w) {
            m.mem[w->address] = w->before;
            m.ops[w->address].kind = Kind::Undecoded;
          }
          m.writes.resize(saved->logged);
          m.detail.port = port;
          return Stop::Input;
        }
        st[top - 1] = word_value(m.inputs[p][m.taken[p]++]);
        break;
      }
      case Code::SetFlags: {
        const Value& v = st[top - 1];
        // The argument packs the mask in its low four bits and the FlagKind above them: 0x1F is
        // all four flags with kind 1, Sum.
        const int mask = op.arg & 0xF;
        const auto kind = static_cast<FlagKind>(op.arg >> 4);
        if ((mask & 1 << kFlagZ) != 0) set_flag(m.flags, kFlagZ, v.word() == 0);
        if ((mask & 1 << kFlagN) != 0) set_flag(m.flags, kFlagN, (v.word() & 0x8000) != 0);
        if ((mask & 1 << kFlagC) != 0) {
          if (kind == FlagKind::Sum) {
            set_flag(m.flags, kFlagC, sum_carry(v));
          } else if (v.c >= 0) {
            set_flag(m.flags, kFlagC, v.c != 0);
          }
        }
        if ((mask & 1 << kFlagV) != 0) set_flag(m.flags, kFlagV, sum_overflow(v));
        break;
      }
      case Code::StoreReg:
        m.r[st[top - 2].word() & 0xF] = st[top - 1].word();
        top -= 2;
        break;
      case Code::StoreMem: {
        const std::uint16_t at = st[top - 2].word();
        if (e.reads_input) written.push_back(MemoryChange{at, m.mem[at], st[top - 1].word()});
        m.write(at, st[top - 1].word());
        top -= 2;
        break;
      }
      case Code::StoreOut:
        m.outputs.push_back(Output{step, st[top - 2].word() & 0xF, st[top - 1].word()});
        top -= 2;
        break;
      case Code::StorePc:
        next_pc = st[--top].word();
        pc_set = true;
        break;
      case Code::StoreSp: m.sp = st[--top].word(); break;
      case Code::StoreFlag: set_flag(m.flags, op.arg, st[--top].word() != 0); break;
      case Code::StoreLocal: m.locals[static_cast<std::size_t>(op.arg)] = st[--top].word(); break;
      case Code::Discard: --top; break;
      case Code::JumpIfZero:
        if (st[--top].word() == 0) ip = static_cast<std::size_t>(op.arg);
        break;
      case Code::Jump: ip = static_cast<std::size_t>(op.arg); break;
      // Returns before m.pc is assigned, so PC stays on this instruction even if the effect gave
      // it a value.
      case Code::Halt: return Stop::Halt;
      default:
        // The pure operations take one or two values. With two, the left operand lies below the
        // top and its place receives the result: 7 below 2 under Sub leaves 5.
        if (operation(op.code).pops == 1) {
          st[top - 1] = apply_pure(op.code, st[top - 1], Value{});
        } else {
          st[top - 2] = apply_pure(op.code, st[top - 2], st[top - 1]);
          --top;
        }
        break;
    }
  }
  m.pc = next_pc;
  return Stop::None;
}

}  // namespace

// Runs until max_steps are used up or something stops it, and puts the number of completed
// instructions in done. m.steps is left for the caller to advance, because outputs are numbered
// from its value at the start.
template <bool Record>
Stop execute(Machine::Impl& m, std::uint64_t max_steps, std::uint64_t& done) {
  std::uint16_t* const mem = m.mem.data();
  Op* const ops = m.ops.data();
  std::uint16_t* const r = m.r.data();
  LazyFlags& f = m.flags;
  // The step at PC, as a pointer into ops: moving on is one addition. After the last
  // address comes ops[0x10000], which takes PC round to 0.
  const Op* at = ops + m.pc;
  std::uint64_t left = max_steps;
  Stop stop = Stop::StepLimit;
  m.recording = Record;
  // For the entry after the last address the difference is 0x10000, which the cast turns into 0,
  // so a run that ends there leaves PC at 0.
  auto pc = [&]() { return static_cast<std::uint16_t>(at - ops); };

  while (left != 0) {
    const Op& op = *at;
    switch (op.kind) {
      case Kind::Wrap: at = ops + op.k; continue;
      case Kind::Undecoded: {
        const std::uint16_t address = pc();
        // The breakpoint is tested first, so its stop takes the place of the decoded step. The
        // loop then comes back to the same entry without using up a step.
        ops[address] = m.breakpoints[address] ? stop_op(Stop::Breakpoint) : compile_at(m, address);
        continue;
      }
      // Neither the pointer nor the count has moved: the instruction at this address has not run.
      case Kind::Stops: stop = static_cast<Stop>(op.c); goto stopped;
      case Kind::Halt:
        --left;
        stop = Stop::Halt;
        goto stopped;
      case Kind::Generic: {
        // run_generic takes its address from m.pc, which the fused steps do not update. The step
        // number is one more than those done: with m.steps 10, max_steps 5 and left 3, this is
        // step 13.
        m.pc = pc();
        const Stop s = run_generic(m, op.k, m.steps + (max_steps - left) + 1);
        if (s != Stop::None) {
          // A halt is a completed step, while a stop for input is not.
          if (s == Stop::Halt) --left;
          stop = s;
          goto stopped;
        }
        at = ops + m.pc;
        break;
      }
      case Kind::Nop: ++at; break;
      case Kind::Mov:
        r[op.a] = r[op.b];
        ++at;
        break;
      case Kind::LoadK:
        r[op.a] = op.k;
        ++at;
        break;
      case Kind::MaskOr:
        r[op.a] = static_cast<std::uint16_t>((r[op.b] & op.k) | op.k2);
        ++at;
        break;
      case Kind::Load:
        r[op.a] = mem[r[op.b]];
        ++at;
        break;
      case Kind::Store:
        store_word<Record>(m, r[op.a], r[op.b]);
        ++at;
        break;
      case Kind::Jump: at = ops + op.k; break;
      case Kind::JumpReg: at = ops + r[op.a]; break;
      case Kind::JumpIfZ: at = flag_of<kFlagZ>(f) ? ops + op.k : at + 1; break;
      case Kind::JumpIfN: at = flag_of<kFlagN>(f) ? ops + op.k : at + 1; break;
      case Kind::JumpIfC: at = flag_of<kFlagC>(f) ? ops + op.k : at + 1; break;
      case Kind::JumpIfV: at = flag_of<kFlagV>(f) ? ops + op.k : at + 1; break;
      case Kind::JumpUnlessZ: at = flag_of<kFlagZ>(f) ? at + 1 : ops + op.k; break;
      case Kind::JumpUnlessN: at = flag_of<kFlagN>(f) ? at + 1 : ops + op.k; break;
      case Kind::JumpUnlessC: at = flag_of<kFlagC>(f) ? at + 1 : ops + op.k; break;
      case Kind::JumpUnlessV: at = flag_of<kFlagV>(f) ? at + 1 : ops + op.k; break;
      case Kind::Call: {
        // The target is copied before the push, since op refers into ops and the write may land on
        // this very entry. SP goes down before the write, so from SP 0 the first word goes to
        // 0xFFFF.
        const std::uint16_t target = op.k2;
        --m.sp;
        store_word<Record>(m, m.sp, op.k);
        at = ops + target;
        break;
      }
      case Kind::Ret:
        at = ops + mem[m.sp];
        ++m.sp;
        break;
      case Kind::Push:
        --m.sp;
        store_word<Record>(m, m.sp, r[op.a]);
        ++at;
        break;
      case Kind::Pop:
        r[op.a] = mem[m.sp];
        ++m.sp;
        ++at;
        break;
      case Kind::Out:
        m.outputs.push_back(Output{m.steps + (max_steps - left) + 1, op.k, r[op.a]});
        ++at;
        break;
      case Kind::In: {
        std::uint32_t& taken = m.taken[op.k];
        const std::vector<std::uint16_t>& words = m.inputs[op.k];
        // Tested before anything changes, so this stop has no state to put back.
        if (taken >= words.size()) {
          m.detail.port = op.k;
          stop = Stop::Input;
          goto stopped;
        }
        r[op.a] = words[taken++];
        ++at;
        break;
      }
// Generates one case per fused ALU kind, passing the row's operation, form and flags to alu as
// template arguments.
#define Z7_SIM_CASE(kind, operation, form, flags, stores)      \
  case Kind::kind:                                             \
    alu<Code::operation, Form::form, flags, stores>(r, f, op); \
    ++at;                                                      \
    break;
        Z7_SIM_ALU_KINDS(Z7_SIM_CASE)
#undef Z7_SIM_CASE
      default: __builtin_unreachable();  // every kind has its case
    }
    --left;
  }
stopped:
  // Every exit passes here, the step limit included. The pointer still rests on an instruction
  // that stopped, so PC names the one to run or report next.
  m.pc = pc();
  m.recording = false;
  done = max_steps - left;
  return stop;
}

// The template's body is in this file, so both forms are instantiated here for callers elsewhere.
template Stop execute<false>(Machine::Impl& m, std::uint64_t max_steps, std::uint64_t& done);
template Stop execute<true>(Machine::Impl& m, std::uint64_t max_steps, std::uint64_t& done);

}  // namespace z7::sim
