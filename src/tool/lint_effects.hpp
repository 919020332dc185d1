// What lint reads of the description's effect lines: for each instruction, how its effect
// reads each constant field (without sign, with sign, or only as bits), and for each code
// word, where the run goes after it, what it does to the stack and which registers it
// loads from its constants, writes or reads as an address. Reads the compiled effects
// (sim/effects.hpp) and code words, decoded as the machine decodes them; writes these
// summaries, which the avisos about what a program does read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/records.hpp"
#include "isa/description_scan.hpp"
#include "passes/code_template.hpp"
#include "sim/effects.hpp"

namespace z7::tool {

// How an instruction's effect reads the value of one of its constant fields, the strongest
// reading of any of its paths first.
enum class FieldReading : std::uint8_t {
  Unread,    // no operation takes it, or the effect is not known
  Bits,      // only as bits (& | ^ ~ == !=, a condition): its sign does not matter
  Signed,    // through sext(..., its width): -8 is -8
  Unsigned,  // as its digits are: -1 in four bits is 15
};

struct ConstantReading {
  FieldReading reading = FieldReading::Unread;
  int width = 0;                     // the field, in bits
  sim::Code use = sim::Code::Const;  // Unsigned: the first operation that reads it so
  std::size_t at = 0;                // that operation's place in the effect's program
};

// What the effect of one instruction says, as lint reads it.
struct InstructionEffect {
  bool known = false;                      // it has effect lines, without errors, and is no data instruction
  bool data = false;                       // "efeito: data": its words are data, never run
  std::int32_t line = 0;                   // its first effect line
  bool reads_memory = false;               // a path reads M[...] (a load from memory, not of a constant)
  std::int32_t address_register = -1;      // the register operand a path reads memory at, if one
  std::vector<ConstantReading> constants;  // per constant operand, in the order a line writes them
};

// Where the run goes after a code word at its address, and what the word does on the way.
struct WordEffect {
  bool known = false;                // its effect is known (else nothing below holds and the run is not followed)
  bool runs = false;                 // the word is an instruction the run does (not data, not a word of no instruction)
  bool falls = false;                // a path leaves PC alone: the next address comes next
  bool halts = false;                // a path halts
  bool lost = false;                 // a path sets PC to what lint cannot know (a register, a memory word)
  bool returns = false;              // a path takes PC from the top of the stack and pops it
  std::vector<std::uint16_t> jumps;  // the addresses a path sets PC to
  std::optional<std::uint16_t> call_return;  // a call's: where the word it pushes returns to
  std::optional<std::int32_t> sp_change;     // how SP moves, the same on every path
  std::uint16_t written = 0;                 // the registers a path writes (all of them for R[...] of a register)
  std::uint16_t constant_load = 0;  // those that every path writes from the word's constants and their own bits
  std::uint16_t address_of = 0;     // the registers read as a memory address
  bool stores = false;              // a path writes memory or a port
};

// What an instruction does as a whole, as a student from another machine names it: the
// words brought from there (CALL, INC, JLT...) are matched by it, whatever the mnemonics.
enum class Deed : std::uint8_t {
  Other,
  Halt,         // only halts
  Call,         // pushes the address after it and jumps to its label
  Return,       // takes PC from the top of the stack and pops it
  Jump,         // jumps to its label, always
  JumpIf,       // jumps to its label when a flag is set (or clear), else goes on
  AddConstant,  // R[d] = R[d] + K, its one register and one constant
  SubConstant,  // R[d] = R[d] - K
  Compare,      // sets the flags of R[a] - R[b] and writes nothing else
  Move,         // R[a] = R[b]
  Load,         // R[a] = M[R[b]]
  Store,        // writes memory at a register, no register
};

struct InstructionDeed {
  Deed deed = Deed::Other;
  int flag = -1;         // JumpIf: the flag it reads (sim::Flag)
  bool negated = false;  // JumpIf: it jumps when the flag is clear
};

class EffectReader {
 public:
  explicit EffectReader(const DescriptionScan& scan);
  ~EffectReader();
  EffectReader(const EffectReader&) = delete;
  EffectReader& operator=(const EffectReader&) = delete;

  // Whether some instruction has an effect line: without one, nothing here is known.
  bool any_stated() const;
  // The instruction at index `i` of the scan.
  const InstructionEffect& instruction(std::size_t i);
  // The word as the run does it at `address`.
  WordEffect word(std::uint16_t word, std::uint16_t address);
  // The instruction, if one, whose effect is that of instruction `i` with the operation
  // that reads constant `j` without sign turned the other way (+ and -, << and >>), and
  // whose line takes the same operands in the same places: SUBI for ADDI.
  std::optional<std::size_t> opposite(std::size_t i, int j);
  // What instruction `i` does as a whole, read from its effect and from its word with
  // every operand 0.
  InstructionDeed deed(std::size_t i);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace z7::tool
