// The simulator's public face: builds the machine from a description, loads a program (an
// assembly's code and DB words at their addresses, or the words of the HEX image), runs it
// step by step or to a stop while keeping a bounded history for undo, and reads its state.
// Reads the description text and the program; writes nothing but the machine.
#include <algorithm>
#include <unordered_map>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "sim/machine_state.hpp"
#include "sim/preset.hpp"

namespace z7::sim {

// The short text that stands for each stop in what the simulator reports.
const char* stop_name(Stop stop) {
  switch (stop) {
    case Stop::None: return "";
    case Stop::Halt: return "hlt";
    case Stop::StepLimit: return "passos";
    case Stop::Input: return "entrada";
    case Stop::Invalid: return "invalida";
    case Stop::NoEffect: return "sem-efeito";
    case Stop::Breakpoint: return "parada";
    case Stop::ImageEnd: return "fim-da-imagem";
  }
  return "";
}

// Gives, for each template of the decoder, the position of its instruction in the list.
// Instructions are matched by their address in memory, so the decoder must have been built over
// this same list and not a copy; otherwise at() throws.
std::vector<std::size_t> template_instructions(const InstrList& list, const WordDecoder& decoder) {
  std::unordered_map<const InstrDef*, std::size_t> index;
  std::size_t i = 0;
  for (const InstrDef& def : list) index.emplace(&def, i++);
  std::vector<std::size_t> out;
  for (const CodeTemplate& t : decoder.templates()) out.push_back(index.at(t.def));
  return out;
}

// The first digit, in output order, that camp1..camp4 gives the slot.
std::array<int, 4> slot_shifts(const CodeTemplate& t) {
  // A slot that no output digit uses keeps -1.
  std::array<int, 4> shift{-1, -1, -1, -1};
  // Going from the last digit to the first lets the earliest one overwrite the others. A slot
  // found at k = 3 and k = 1 gets shift 0 and then 8, and 8 stays.
  for (int k = 3; k >= 0; --k) {
    const int slot = t.output_slot[static_cast<std::size_t>(k)];
    if (slot >= 0) shift[static_cast<std::size_t>(slot)] = 12 - 4 * k;
  }
  return shift;
}

// Finds the template that runs a word, going past those of data instructions. Without one, the
// result tells two cases apart: kOnlyData when only data instructions match, kNoInstruction when
// nothing does.
std::int32_t running_template(const WordDecoder& decoder, const std::vector<std::size_t>& template_instruction,
                              const EffectSet& effects, std::uint16_t word) {
  std::int32_t known = kNoInstruction;
  std::size_t from = 0;
  while (std::optional<WordDecoder::Match> match = decoder.decode(word, from)) {
    if (!effects.effects[template_instruction[match->index]].data) return static_cast<std::int32_t>(match->index);
    // A data instruction is never run: the word is whatever other instruction gives it.
    known = kOnlyData;
    // The search resumes after this match; starting again at the same index would find it forever.
    from = match->index + 1;
  }
  return known;
}

namespace {

// Built in the order of decoder.templates(), so one template index serves both these readers and
// def_index.
std::vector<SlotReader> slot_readers_of(const WordDecoder& decoder) {
  std::vector<SlotReader> out;
  for (const CodeTemplate& t : decoder.templates()) out.push_back(SlotReader{slot_shifts(t)});
  return out;
}

// Works out the four flags from their lazy form into plain values, which stay right when the
// operands behind them change.
FlagValues flags_now(const LazyFlags& f) {
  return FlagValues{flag_value(f, kFlagZ), flag_value(f, kFlagN), flag_value(f, kFlagC), flag_value(f, kFlagV)};
}

// Starts from fresh lazy flags, so that nothing still refers to the operands of an earlier
// operation, and then sets each flag outright.
void restore_flags(LazyFlags& f, const FlagValues& v) {
  f = LazyFlags{};
  set_flag(f, kFlagZ, v.z);
  set_flag(f, kFlagN, v.n);
  set_flag(f, kFlagC, v.c);
  set_flag(f, kFlagV, v.v);
}

// The flags each instruction's effect can set: those of its flags clauses and those it
// gives a value to.
std::vector<std::uint8_t> flags_set_of(const EffectSet& effects) {
  std::vector<std::uint8_t> out;
  for (const Effect& e : effects.effects) {
    // The union over the whole program, whichever branches a run takes. A SetFlags argument of
    // 0x1F adds 15, its low four bits, and a StoreFlag of flag 2 adds 4.
    unsigned mask = 0;
    for (const EffectOp& op : e.code) {
      if (op.code == Code::SetFlags) mask |= static_cast<unsigned>(op.arg) & 0xFu;
      if (op.code == Code::StoreFlag) mask |= 1u << static_cast<unsigned>(op.arg);
    }
    out.push_back(static_cast<std::uint8_t>(mask));
  }
  return out;
}

}  // namespace

// The initialisers build on one another: the effects and the decoder need the scan, and the tables
// need the decoder or the effects. Members are initialised in the order of their declaration, so
// the declaration has to keep that order too. The template of each word starts as not looked up.
Machine::Impl::Impl(const std::string& description, bool fused)
    : fused(fused),
      scan(scan_description(description)),
      effects(parse_effects(scan)),
      decoder(scan.instr_list),
      def_index(template_instructions(scan.instr_list, decoder)),
      slot_readers(slot_readers_of(decoder)),
      word_template(kMemoryWords, kNotLookedUp),
      mem(kMemoryWords, 0),
      ops(fresh_ops()),
      loaded(kMemoryWords, 0),
      lines(kMemoryWords, 0),
      breakpoints(kMemoryWords, false),
      written(kMemoryWords, false),
      flags_set(flags_set_of(effects)) {}

Machine::Machine(const std::string& description, bool fused) : impl_(std::make_unique<Impl>(description, fused)) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
Machine::~Machine() = default;

const std::vector<EffectProblem>& Machine::problems() const { return impl_->effects.problems; }

// Warnings do not count, only problems marked as errors.
bool Machine::has_errors() const {
  const std::vector<EffectProblem>& p = impl_->effects.problems;
  return std::any_of(p.begin(), p.end(), [](const EffectProblem& e) { return e.error; });
}

const InstrList& Machine::instructions() const { return impl_->scan.instr_list; }

// Returns a message when a code is not four hexadecimal digits, or nothing on success. All the
// codes are checked before the first change, so a refused assembly leaves the machine as it was.
std::optional<std::string> Machine::load(const Assembly& assembly) {
  for (const SourceLine& l : assembly.code_lines) {
    const std::string_view code = l.code.view();
    if (code.size() != 4 || !is_hex_text(code)) {
      return "a linha " + std::to_string(l.line_number) + " da o codigo \"" + std::string(code) +
             "\", que nao e uma palavra de quatro digitos hexadecimais";
    }
  }
  Impl& m = *impl_;
  std::fill(m.loaded.begin(), m.loaded.end(), 0);
  std::fill(m.lines.begin(), m.lines.end(), 0);
  for (const SourceLine& l : assembly.code_lines) {
    const auto address = static_cast<std::uint16_t>(hex_value(l.address.view()));
    m.loaded[address] = static_cast<std::uint16_t>(hex_value(l.code.view()));
    m.lines[address] = l.line_number;
  }
  // The DB words, each with the line of its DB line.
  for (const DataWord& d : data_words(assembly)) {
    m.loaded[d.address] = d.word;
    if (d.line != 0) m.lines[d.address] = d.line;
  }
  m.image_end = kMemoryWords;
  reset();
  return std::nullopt;
}

// Words beyond the memory are dropped and addresses beyond the image hold 0. With board set,
// image_end is the size of the image, so 100 words give 100; without it the whole memory counts as
// image.
void Machine::load_image(const std::vector<std::uint16_t>& words, const std::vector<std::int32_t>& lines, bool board) {
  Impl& m = *impl_;
  std::fill(m.loaded.begin(), m.loaded.end(), 0);
  std::fill(m.lines.begin(), m.lines.end(), 0);
  std::copy_n(words.begin(), std::min(words.size(), kMemoryWords), m.loaded.begin());
  std::copy_n(lines.begin(), std::min(lines.size(), kMemoryWords), m.lines.begin());
  m.image_end = board ? static_cast<std::uint32_t>(std::min(words.size(), kMemoryWords)) : kMemoryWords;
  reset();
}

// Goes back to the state just after loading. Breakpoints, the input words and the history limit
// are kept, but each port is read again from its first word.
void Machine::reset() {
  Impl& m = *impl_;
  m.r.fill(0);
  m.pc = 0;
  m.sp = 0;
  m.flags = LazyFlags{};
  m.mem = m.loaded;
  // The last entry is left alone: it is the extra one that takes PC from the end of memory round
  // to 0.
  std::fill(m.ops.begin(), m.ops.end() - 1, Op{});
  m.steps = 0;
  m.outputs.clear();
  m.outputs_dropped = 0;
  m.taken.fill(0);
  m.stop = Stop::None;
  m.detail = StopDetail{};
  m.history.clear();
  m.writes.clear();
  m.writes_dropped = 0;
  m.reads.clear();
  std::fill(m.written.begin(), m.written.end(), false);
}

// Gives a port new words, to be read from the first. A port out of range is ignored.
void Machine::set_input(int port, std::vector<std::uint16_t> words) {
  if (port < 0 || port >= kPorts) return;
  impl_->inputs[static_cast<std::size_t>(port)] = std::move(words);
  impl_->taken[static_cast<std::size_t>(port)] = 0;
}

// Unlike set_input, this keeps the count of words already taken, so a run goes on from the same
// position in the new list. If the list is no longer than that count, the next read stops for
// input.
void Machine::replace_input(int port, std::vector<std::uint16_t> words) {
  if (port < 0 || port >= kPorts) return;
  impl_->inputs[static_cast<std::size_t>(port)] = std::move(words);
}

void Machine::set_breakpoint(std::uint16_t address, bool on) {
  impl_->breakpoints[address] = on;
  impl_->forget_step(address);  // decoded again, with or without its breakpoint
}

bool Machine::breakpoint(std::uint16_t address) const { return impl_->breakpoints[address]; }

// The word goes into the loaded image as well, so it survives a reset and is not listed as changed
// memory.
void Machine::preset_memory(std::uint16_t address, std::uint16_t word) {
  Impl& m = *impl_;
  m.loaded[address] = word;
  m.mem[address] = word;
  m.ops[address] = Op{};  // decoded again, from the new word
}

// The index is taken modulo 16, so 17 means register 1.
void Machine::set_register(int i, std::uint16_t value) { impl_->r[static_cast<std::size_t>(i & 0xF)] = value; }

// A limit of 0 turns recording off, and run_steps then uses the faster loop. Any limit given here
// discards the steps recorded so far.
void Machine::set_history(std::size_t steps) {
  impl_->history_limit = steps;
  impl_->history.clear();
  impl_->writes.clear();
  impl_->writes_dropped = 0;
}

namespace {

// One step with its record kept for undo.
Stop recorded_step(Machine::Impl& m) {
  // The record holds the state before the step, so it is filled in before execute changes
  // anything.
  StepRecord rec;
  rec.step = m.steps + 1;
  rec.address = m.pc;
  rec.word = m.mem[m.pc];
  rec.registers = m.r;
  rec.sp = m.sp;
  rec.flags = flags_now(m.flags);
  // This count and first_write below include what was already dropped from the front, so they stay
  // right after later trimming. With 3 writes dropped and 2 kept, the step's first write is number
  // 5.
  rec.outputs = m.outputs_dropped + m.outputs.size();
  rec.taken = m.taken;
  m.reads.clear();
  const std::size_t before = m.writes.size();
  rec.first_write = m.writes_dropped + before;
  std::uint64_t done = 0;
  const Stop s = execute<true>(m, 1, done);
  // Nothing was completed, as at a breakpoint or on missing input, so no record is kept. A halt
  // counts as a step and is recorded.
  if (done == 0) {
    m.writes.resize(before);
    m.reads.clear();
    return s;
  }
  m.steps += 1;
  rec.write_count = m.writes.size() - before;
  m.history.push_back(rec);
  // The oldest record owns the writes at the front of the log, so both go together. Adding their
  // number to writes_dropped keeps the positions in the other records valid.
  while (m.history.size() > m.history_limit) {
    const std::size_t n = m.history.front().write_count;
    m.writes.erase(m.writes.begin(), m.writes.begin() + static_cast<std::ptrdiff_t>(n));
    m.writes_dropped += n;
    m.history.pop_front();
  }
  return s;
}

Stop steps_without_history(Machine::Impl& m, std::uint64_t max_steps, std::uint64_t& done) {
  // m.steps is advanced only after execute returns, since execute numbers the outputs from the old
  // value.
  const Stop s = execute<false>(m, max_steps, done);
  m.steps += done;
  return s;
}

// Up to `max_steps` steps; a breakpoint at PC when they start does not stop them, unless
// they continue a run (`continues`).
Stop run_steps(Machine::Impl& m, std::uint64_t max_steps, bool continues) {
  std::uint64_t left = max_steps;
  if (left == 0) return Stop::StepLimit;
  Stop s = Stop::StepLimit;
  if (m.breakpoints[m.pc]) {
    // A continued run stops before the instruction at the breakpoint, with no step done.
    if (continues) return Stop::Breakpoint;
    const std::uint16_t at = m.pc;
    // The entry may hold the breakpoint's stop. The real step is put in its place for this one
    // instruction, since decoding through the loop would give the stop again.
    m.forget_step(at);
    m.ops[at] = compile_at(m, at);
    std::uint64_t done = 0;
    s = m.history_limit > 0 ? recorded_step(m) : steps_without_history(m, 1, done);
    // Whatever the step wrote, the breakpoint stays.
    if (m.breakpoints[at]) {
      m.forget_step(at);
      m.ops[at] = stop_op(Stop::Breakpoint);
    }
    if (s != Stop::StepLimit) return s;
    --left;
  }
  if (m.history_limit == 0) {
    std::uint64_t done = 0;
    // Without a history the rest goes through one call of the loop. When the step over the
    // breakpoint used up the limit, its result stands.
    return left == 0 ? s : steps_without_history(m, left, done);
  }
  for (; left > 0; --left) {
    s = recorded_step(m);
    if (s != Stop::StepLimit) return s;
  }
  return s;
}

// The detail of a stop, from the machine as it stands at it.
StopDetail detail_of(Machine::Impl& m, Stop s) {
  StopDetail d;
  // The port comes from the detail that execute filled in; the rest is read from the machine,
  // whose PC still points at the instruction that stopped.
  d.port = m.detail.port;
  d.address = m.pc;
  d.word = m.mem[m.pc];
  if (s == Stop::NoEffect || s == Stop::Invalid) {
    const std::int32_t t = m.template_of(d.word);
    std::optional<WordDecoder::Match> match;
    if (t >= 0) {
      // Only the index of the match is used below, so its other part can stay empty.
      match = WordDecoder::Match{static_cast<std::size_t>(t), {}};
    } else if (t == kOnlyData) {
      // No template runs this word, but its first match, a data instruction, still tells the user
      // what the word is.
      match = m.decoder.decode(d.word);
    }
    if (match) {
      const std::size_t def = m.def_index[match->index];
      d.instruction = &m.scan.instr_list[def];
      d.description_line = m.scan.instructions[def].line;
      d.broken = m.effects.effects[def].broken;
    }
  }
  return d;
}

}  // namespace

Stop Machine::run(std::uint64_t max_steps, bool continues) {
  Impl& m = *impl_;
  // Cleared before the run, so that the port of an earlier stop does not show up in the new
  // detail.
  m.detail = StopDetail{};
  m.stop = run_steps(m, max_steps, continues);
  m.detail = detail_of(m, m.stop);
  return m.stop;
}

Stop Machine::step() {
  const Stop s = run(1);
  // Reaching a limit of one step is the normal outcome here, so it is reported as no stop.
  if (s == Stop::StepLimit) impl_->stop = Stop::None;
  return impl_->stop;
}

// Takes back the last recorded step, or returns false when there is none. The inputs themselves
// are not touched; only the number taken goes back, so the same words are read again.
bool Machine::undo() {
  Impl& m = *impl_;
  if (m.history.empty()) return false;
  const StepRecord rec = m.history.back();
  m.history.pop_back();
  // Turns the absolute position into an index of the log: write number 5 with 3 dropped is at
  // index 2.
  const std::size_t first = rec.first_write - m.writes_dropped;
  // Goes from the last write to the first, so an address written twice ends with its oldest word.
  // Each step decoded there is forgotten, since its word has changed.
  for (std::size_t i = rec.write_count; i > 0; --i) {
    const MemoryChange& w = m.writes[first + i - 1];
    m.mem[w.address] = w.before;
    m.forget_step(w.address);
  }
  m.writes.resize(first);
  m.r = rec.registers;
  m.sp = rec.sp;
  restore_flags(m.flags, rec.flags);
  m.pc = rec.address;
  m.steps = rec.step - 1;
  // Outputs may have been forgotten since the step. With 4 before it and 6 dropped, the maximum
  // makes this 0 instead of wrapping below zero.
  m.outputs.resize(std::max(rec.outputs, m.outputs_dropped) - m.outputs_dropped);
  m.reads.clear();
  m.taken = rec.taken;
  m.stop = Stop::None;
  m.detail = StopDetail{};
  return true;
}

// Copies the registers and the whole memory, but only the number of outputs and of inputs taken,
// not their words. Breakpoints and the history are not part of it.
Checkpoint Machine::checkpoint() const {
  const Impl& m = *impl_;
  Checkpoint c;
  c.registers = m.r;
  c.pc = m.pc;
  c.sp = m.sp;
  c.flags = flags_now(m.flags);
  c.memory = m.mem;
  c.steps = m.steps;
  c.outputs = m.outputs.size();
  c.taken = m.taken;
  c.stop = m.stop;
  c.detail = m.detail;
  return c;
}

void Machine::restore(const Checkpoint& c, bool keep_history) {
  Impl& m = *impl_;
  for (std::size_t a = 0; a < kMemoryWords && a < c.memory.size(); ++a) {
    // Equal words are skipped, so their decoded steps remain usable and going back costs less.
    if (m.mem[a] == c.memory[a]) continue;
    m.mem[a] = c.memory[a];
    m.forget_step(static_cast<std::uint16_t>(a));  // decoded again, from the word put back
  }
  m.r = c.registers;
  m.pc = c.pc;
  m.sp = c.sp;
  restore_flags(m.flags, c.flags);
  m.steps = c.steps;
  // Outputs can be cut back but not recreated, so a shorter list stays as it is.
  if (c.outputs < m.outputs.size()) m.outputs.resize(c.outputs);
  m.reads.clear();
  m.taken = c.taken;
  m.stop = c.stop;
  m.detail = c.detail;
  if (keep_history) return;
  // The records and the log are cleared together, with the dropped count, because the positions in
  // the records are counted from it.
  m.history.clear();
  m.writes.clear();
  m.writes_dropped = 0;
}

std::uint16_t Machine::reg(int i) const { return impl_->r[static_cast<std::size_t>(i & 0xF)]; }
std::array<std::uint16_t, 16> Machine::registers() const { return impl_->r; }
std::uint16_t Machine::pc() const { return impl_->pc; }
std::uint16_t Machine::sp() const { return impl_->sp; }
FlagValues Machine::flags() const { return flags_now(impl_->flags); }
std::uint16_t Machine::memory(std::uint16_t address) const { return impl_->mem[address]; }
std::uint64_t Machine::steps() const { return impl_->steps; }
const std::vector<Output>& Machine::outputs() const { return impl_->outputs; }
void Machine::forget_outputs() {
  // The count goes on including the forgotten outputs, so the positions kept in step records
  // remain comparable.
  impl_->outputs_dropped += impl_->outputs.size();
  impl_->outputs.clear();
}
std::int32_t Machine::source_line(std::uint16_t address) const { return impl_->lines[address]; }
Stop Machine::stopped() const { return impl_->stop; }
const StopDetail& Machine::stop_detail() const { return impl_->detail; }

// Compares with the loaded image, not with the history, so a word written and later put back to
// its loaded value is not listed.
std::vector<MemoryChange> Machine::changed_memory() const {
  const Impl& m = *impl_;
  std::vector<MemoryChange> out;
  for (std::size_t a = 0; a < kMemoryWords; ++a) {
    if (m.mem[a] != m.loaded[a]) out.push_back(MemoryChange{static_cast<std::uint16_t>(a), m.loaded[a], m.mem[a]});
  }
  return out;
}

std::vector<MemoryChange> Machine::written_memory() const {
  const Impl& m = *impl_;
  std::vector<MemoryChange> out;
  for (std::size_t a = 0; a < kMemoryWords; ++a) {
    if (m.mem[a] != m.loaded[a] || m.written[a] || m.ops[a].kind == Kind::Written)
      out.push_back(MemoryChange{static_cast<std::uint16_t>(a), m.loaded[a], m.mem[a]});
  }
  return out;
}

// Oldest first, and no more than the history limit keeps.
std::vector<std::uint16_t> Machine::recent_addresses() const {
  std::vector<std::uint16_t> out;
  for (const StepRecord& rec : impl_->history) out.push_back(rec.address);
  return out;
}

// False both for a word that nothing matches and for one that only data instructions match.
bool Machine::runs_word(std::uint16_t word) { return impl_->template_of(word) >= 0; }

// Puts together a report from the newest record, which has the state before the step, and the
// machine as it now stands, which has the state after it. Without a recorded step there is nothing
// to report.
std::optional<StepReport> Machine::last_step() const {
  const Impl& m = *impl_;
  if (m.history.empty()) return std::nullopt;
  const StepRecord& rec = m.history.back();
  StepReport s;
  s.step = rec.step;
  s.address = rec.address;
  s.word = rec.word;
  s.next_pc = m.pc;
  s.registers_before = rec.registers;
  s.sp_before = rec.sp;
  s.flags_before = rec.flags;
  for (std::size_t i = 0; i < rec.write_count; ++i)
    s.memory.push_back(m.writes[rec.first_write - m.writes_dropped + i]);
  s.reads = m.reads;
  // As this is the last step, its outputs run from here to the end of the list. The maximum guards
  // against outputs forgotten since then.
  const std::size_t first_output = std::max(rec.outputs, m.outputs_dropped) - m.outputs_dropped;
  s.outputs.assign(m.outputs.begin() + static_cast<std::ptrdiff_t>(first_output), m.outputs.end());
  // These are the flags the instruction can set, not the ones whose value changed.
  if (const std::int32_t t = m.word_template[rec.word]; t >= 0)
    s.flags_set = m.flags_set[m.def_index[static_cast<std::size_t>(t)]];
  for (int p = 0; p < kPorts; ++p) {
    const auto port = static_cast<std::size_t>(p);
    // The words between the old count and the new one are those the step took. The size is tested
    // too, because replace_input may have put a shorter list in place.
    for (std::uint32_t k = rec.taken[port]; k < m.taken[port] && k < m.inputs[port].size(); ++k) {
      s.inputs.emplace_back(p, m.inputs[port][k]);
    }
  }
  return s;
}

}  // namespace z7::sim
