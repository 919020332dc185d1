// Reads the instruction-set description: a preamble up to the "$INST" line, then blocks
// of one instruction line of 19 tokens and any flag lines up to "$ENDFLAGS", until
// "$ENDINST" or the end of the file. Reads the file named by the caller, writes instr_list;
// reports only a failure to open or read the file (into debug.inf, whatever the mode).
#include "isa/load_instruction_set.hpp"

#include <array>
#include <cstdint>

#include "core/numbers.hpp"
#include "core/text.hpp"

namespace z7 {

namespace {

std::string first_token(std::string_view line) {
  std::string token;
  std::size_t pos = 0;
  next_token(line, pos, token);
  return token;
}

InstrDef parse_instruction_line(std::string_view line) {
  std::array<std::string, 19> t;
  std::size_t pos = 0;
  for (std::string& token : t) next_token(line, pos, token);
  InstrDef def;
  def.Nome = t[0];
  def.Sim = t[1];
  def.Reg = decimal_prefix(t[2]);
  def.Const = decimal_prefix(t[3]);
  def.Label = decimal_prefix(t[4]);
  def.Palvras = decimal_prefix(t[5]);
  def.Clock = decimal_prefix(t[6]);
  def.Cod1 = t[7];
  def.Cod2 = t[8];
  def.Cod3 = t[9];
  def.Cod4 = t[10];
  def.ord1 = t[11];
  def.ord2 = t[12];
  def.ord3 = t[13];
  def.ord4 = t[14];
  def.camp1 = t[15];
  def.camp2 = t[16];
  def.camp3 = t[17];
  def.camp4 = t[18];
  return def;
}

// Reads lines until one whose first token is `marker` has been read; false when the
// input ends first.
bool skip_through(LineReader& reader, std::string& line, std::string_view marker) {
  while (fetch_line(line, reader) == 0) {
    if (first_token(line) == marker) return true;
  }
  return false;
}

void load_from(InstrList& instr_list, LineReader& reader) {
  std::string line;
  if (!skip_through(reader, line, "$INST")) return;
  while (fetch_line(line, reader) == 0) {
    if (first_token(line) == "$ENDINST") return;
    instr_list.add_instr(parse_instruction_line(line));
    if (!skip_through(reader, line, "$ENDFLAGS")) return;
  }
}

}  // namespace

void load_instruction_set(InstrList& instr_list, Reporter& rep, const std::string& name) {
  FilePtr file = open_file(1, name, "r", rep);
  if (!file) return;
  LineReader reader(file.get());
  load_from(instr_list, reader);
  check_read(reader, 1, name, rep);
}

void load_instruction_set_text(InstrList& instr_list, std::string text) {
  LineReader reader(std::move(text));
  load_from(instr_list, reader);
}

int find_slot(const InstrDef& def, std::string_view name) {
  if (def.ord1 == name) return 0;
  if (def.ord2 == name) return 1;
  if (def.ord3 == name) return 2;
  if (def.ord4 == name) return 3;
  return -1;
}

}  // namespace z7
