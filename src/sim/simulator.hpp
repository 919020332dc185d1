// The simulator: a machine whose instructions do what the description's effect lines say.
// Sixteen 16-bit registers R0..R15, a 16-bit PC and stack pointer SP, the flags Z N C V,
// 65,536 words of memory and the ports 0..15. A step fetches M[PC], decodes it by the
// description's fixed digits (the first instruction in file order that gives the word, as
// the disassembler reads it), applies its effect and moves PC to the next word unless the
// effect set PC.
//
// Use: build a Machine from the description text, load a program (an assembly made in
// memory by run_passes, or the words of the HEX image), give the inputs of the ports, then
// step() or run(). The state can be read at any time; undo() takes back the last steps
// while the history holds them. Nothing here reads or writes a file, and nothing throws
// but std::bad_alloc.
//
//   z7::sim::Machine m(description_text);
//   if (m.has_errors()) ...                 // m.problems(): the broken effect lines
//   m.load(assembly);                        // registers, flags, PC and SP 0
//   m.set_input(3, {5, 7});
//   z7::sim::Stop s = m.run(1000000);        // Stop::Halt, Stop::StepLimit, ...
//   m.reg(2), m.flags().z, m.memory(0x16), m.outputs(), m.source_line(m.pc())
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "passes/code_template.hpp"
#include "passes/passes.hpp"
#include "sim/effects.hpp"

namespace z7::sim {

// Why a run stopped.
enum class Stop : std::uint8_t {
  None,        // it did not: the steps asked for by step() were done (step() only)
  Halt,        // an effect said halt; PC stays at that instruction
  StepLimit,   // run() did the steps it was given; PC is the next instruction
  Input,       // IN of a port with no input left; the instruction is not done
  Invalid,     // a word that no instruction decodes, or only a data one (WORD)
  NoEffect,    // an instruction whose effect the description does not state (or states with errors)
  Breakpoint,  // run() reached an address with a breakpoint; the instruction there is not done
  ImageEnd,    // PC left the words of a program loaded as the board holds it (load_image)
};

// The name of a stop in t7tool run's report: "hlt", "passos", "entrada", "invalida",
// "sem-efeito", "parada", "fim-da-imagem"; "" for Stop::None.
const char* stop_name(Stop stop);

struct FlagValues {
  bool z = false;
  bool n = false;
  bool c = false;
  bool v = false;
};

// A word written to a port, with the number of the step that wrote it (from 1).
struct Output {
  std::uint64_t step = 0;
  int port = 0;
  std::uint16_t value = 0;
};

struct MemoryChange {
  std::uint16_t address = 0;
  std::uint16_t before = 0;
  std::uint16_t after = 0;
};

// A word an instruction read from memory.
struct MemoryRead {
  std::uint16_t address = 0;
  std::uint16_t value = 0;
};

// What the last step did, for a trace: read with last_step() while the history is on.
struct StepReport {
  std::uint64_t step = 0;  // its number, from 1
  std::uint16_t address = 0;
  std::uint16_t word = 0;
  std::uint16_t next_pc = 0;
  std::array<std::uint16_t, 16> registers_before{};
  std::uint16_t sp_before = 0;
  FlagValues flags_before;
  std::vector<MemoryChange> memory;  // each word written, its value before the step and after it
  std::vector<MemoryRead> reads;     // each word read from memory, in order
  std::vector<Output> outputs;
  std::vector<std::pair<int, std::uint16_t>> inputs;  // port and word taken
  std::uint8_t flags_set = 0;  // the flags its effect can set, bit kFlagZ.. of each (whether or not they changed)
};

// Where a run stopped and why, beyond the Stop itself.
struct StopDetail {
  std::uint16_t address =
      0;  // the instruction's address (Halt, Input, Invalid, NoEffect, Breakpoint; ImageEnd: where PC went)
  std::uint16_t word = 0;                 // the word there
  int port = 0;                           // Input: the port without input
  const InstrDef* instruction = nullptr;  // NoEffect: the instruction; Invalid: the data instruction, if one
  std::int32_t description_line = 0;      // its line in the description
  bool broken = false;                    // NoEffect: its effect lines have errors
};

// How the machine reads a code word, for the readers of a program that run no machine
// (lint): the instruction in the description of each of the decoder's templates, where
// each slot of a template shows in the word (the shift of its digit; -1 where no digit
// shows it, and it reads 0), and the template a word runs as: the first that gives it
// whose instruction is no data instruction (which is never run); kOnlyData when only data
// instructions give it, kNoInstruction when none does.
inline constexpr std::int32_t kOnlyData = -2;
inline constexpr std::int32_t kNoInstruction = -1;
std::vector<std::size_t> template_instructions(const InstrList& list, const WordDecoder& decoder);
std::array<int, 4> slot_shifts(const CodeTemplate& t);
std::int32_t running_template(const WordDecoder& decoder, const std::vector<std::size_t>& template_instruction,
                              const EffectSet& effects, std::uint16_t word);

// The whole state of a machine at one moment of a run, to come back to: registers, flags,
// PC, SP, memory, the steps done, how many outputs and input words there were, and the stop.
struct Checkpoint {
  std::array<std::uint16_t, 16> registers{};
  std::uint16_t pc = 0;
  std::uint16_t sp = 0;
  FlagValues flags;
  std::vector<std::uint16_t> memory;
  std::uint64_t steps = 0;
  std::size_t outputs = 0;
  std::array<std::uint32_t, 16> taken{};
  Stop stop = Stop::None;
  StopDetail detail;
};

class Machine {
 public:
  // Reads the description: its instructions as the loader reads them, and their effects.
  // With `fused` false every effect runs through its program, none as a fused step: the
  // same machine, slower, which the tests hold the fused steps to.
  explicit Machine(const std::string& description, bool fused = true);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The problems of the effect lines (errors and warnings), at their description lines.
  const std::vector<EffectProblem>& problems() const;
  bool has_errors() const;
  // The instructions as the loader reads them (the list run_passes needs).
  const InstrList& instructions() const;

  // Loads a program and resets. From an assembly: every code word and DB word at its
  // address as the symbol file gives it (data after code where both take an address).
  // Returns an error text, and loads nothing, when a code line's word is not four
  // hexadecimal digits.
  std::optional<std::string> load(const Assembly& assembly);
  // From the words of the HEX image, word k at address k (the board's loading), with the
  // source line of each word when known (0 for none). With `board`, the board holds nothing
  // past them: a run stops with Stop::ImageEnd where PC leaves them (the words past them are
  // memory still, read and written as any other).
  void load_image(const std::vector<std::uint16_t>& words, const std::vector<std::int32_t>& lines = {},
                  bool board = false);
  // Registers, flags, PC and SP 0, memory as loaded, no outputs, every input from its
  // first word again, no history. Breakpoints stay.
  void reset();

  // The words that IN takes from a port (0..15), first to last; replaces earlier ones.
  void set_input(int port, std::vector<std::uint16_t> words);
  // The same, but the words the port gave since the reset stay given: the next IN of the
  // port takes the word of the new list that follows them (the list is the port's since
  // the reset, edited while the program runs).
  void replace_input(int port, std::vector<std::uint16_t> words);
  void set_breakpoint(std::uint16_t address, bool on);
  bool breakpoint(std::uint16_t address) const;
  // Puts `word` at `address` in the program as loaded and in memory, as if the program had
  // held it there: reset() keeps it and changed_memory() counts from it; a later load()
  // drops it. For the words a run is given before it starts (t7tool run --memoria, a
  // test of an exercise).
  void preset_memory(std::uint16_t address, std::uint16_t word);
  // Sets register R0..R15 (i modulo 16) until the next reset().
  void set_register(int i, std::uint16_t value);
  // How many steps undo() can take back (default 10,000; 0 turns the history off, which
  // makes run() faster). Changing it drops the history.
  void set_history(std::size_t steps);

  // One step (a breakpoint at PC does not stop it). Stop::None when it was done.
  Stop step();
  // Steps until a stop, a breakpoint (not the one at PC when it starts) or `max_steps`.
  // With `continues`, the run goes on from one that stopped at its step limit (the next
  // slice of a longer run): a breakpoint at PC stops it before any step, as it would have
  // stopped the run before.
  Stop run(std::uint64_t max_steps, bool continues = false);
  // Takes back the last step; false when the history holds none.
  bool undo();
  // The state as it stands, and the way back to it: restore() puts the machine back at a
  // checkpoint of the run it is in (the outputs made since then dropped) and drops the
  // history, unless `keep_history` (for a checkpoint of the state the machine stands in,
  // whose stop it takes back).
  Checkpoint checkpoint() const;
  void restore(const Checkpoint& c, bool keep_history = false);

  std::uint16_t reg(int i) const;
  std::array<std::uint16_t, 16> registers() const;
  std::uint16_t pc() const;
  std::uint16_t sp() const;
  FlagValues flags() const;
  std::uint16_t memory(std::uint16_t address) const;
  // The steps done since the reset (HLT included).
  std::uint64_t steps() const;
  // The outputs since the reset, or since forget_outputs().
  const std::vector<Output>& outputs() const;
  // Drops the outputs kept so far, for a caller that has read them: a long run keeps no
  // more of them than one call of run() writes. Outputs that undo() would take back are
  // gone with them.
  void forget_outputs();
  // The words that differ from the program as loaded, by address.
  std::vector<MemoryChange> changed_memory() const;
  // The words written since the reset, by address, whether or not their value changed
  // (then `before` is `after`): the changed ones and those written with the value they
  // had. A word that an undone step wrote stays among them.
  std::vector<MemoryChange> written_memory() const;
  // The source line of an address's word as loaded (0 when none).
  std::int32_t source_line(std::uint16_t address) const;
  // The last stop of run() or step(), and its detail.
  Stop stopped() const;
  const StopDetail& stop_detail() const;
  // The last step done, when the history holds it.
  std::optional<StepReport> last_step() const;
  // The addresses of the steps the history holds, oldest first.
  std::vector<std::uint16_t> recent_addresses() const;
  // Whether `word` is an instruction the machine runs: one that some instruction of the
  // description decodes, and not as a data word.
  bool runs_word(std::uint16_t word);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace z7::sim
