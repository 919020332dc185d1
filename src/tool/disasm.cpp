// Decodes each word with the first instruction, in file order, whose template gives it, and
// proves the line with pass 5's own slot filling; a word no instruction gives becomes a
// comment "dado". Reads an InstrList and a HexImage; writes the source text.
#include "tool/disasm.hpp"

#include <optional>
#include <vector>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"

namespace z7::tool {

namespace {

// The instruction text starts at this column, the comment with the address and the word
// after it, at the column below.
constexpr std::size_t kIndent = 8;
constexpr std::size_t kCommentColumn = 32;

std::string comment_line(std::string code, const std::string& comment) {
  if (code.size() + 1 > kCommentColumn) {
    code += ' ';
  } else {
    code.resize(kCommentColumn, ' ');
  }
  return code + "; " + comment + "\n";
}

// The decoded line encoded again with pass 5's filling of the code slots: the mnemonic
// must read as this instruction and each operand as a register or a constant, as pass 1
// would class them, and the slots named by camp1..camp4 must spell the word. This proves
// what an assembly of the line gives without running one for every word.
bool encodes_to(const InstrList& instr_list, const CodeTemplate& t, const DecodedWord& d, std::uint16_t word) {
  TextOut scratch;
  Reporter rep(scratch);
  const InstrDef& def = *t.def;
  if (classify_token(def.Nome, instr_list, rep, 0) != TC_INSTRUCTION) return false;
  CodeSlots slots{def.Cod1, def.Cod2, def.Cod3, def.Cod4};
  for (int r : d.registers) {
    std::string token = "R" + std::to_string(r);
    if (classify_token(token, instr_list, rep, 0) != TC_REGISTER) return false;
    fill_register_slot(token, slots);
  }
  for (std::size_t j = 0; j < d.constants.size(); ++j) {
    std::string token = constant_token(t, static_cast<int>(j), d.constants[j]);
    if (classify_token(token, instr_list, rep, 0) != TC_CONSTANT) return false;
    fill_constant_slots(token, slots, rep, 0);
    if (rep.failed()) return false;
  }
  std::string code;
  return append_code_text(camp_slots(def), slots, code) && code == hex_text(word, 4);
}

}  // namespace

std::string disassemble(const InstrList& instr_list, const HexImage& image) {
  std::vector<CodeTemplate> templates;
  for (const InstrDef& def : instr_list) {
    if (!is_reachable(instr_list, def)) continue;
    CodeTemplate t = model_template(def);
    if (is_decodable(t)) templates.push_back(std::move(t));
  }

  std::size_t count = image.word_count();
  std::size_t shown = count;
  while (shown > 0 && image.word(shown - 1) == 0) --shown;

  std::string out;
  for (std::size_t k = 0; k < shown; ++k) {
    std::uint16_t word = image.word(k);
    std::string where = hex_text(static_cast<std::int64_t>(k), 4) + "  " + hex_text(word, 4);
    bool found = false;
    for (const CodeTemplate& t : templates) {
      std::optional<DecodedWord> d = decode_word(t, word);
      if (!d) continue;
      std::string text = instruction_text(t, *d);
      if (!encodes_to(instr_list, t, *d, word)) continue;
      std::string comment = where;
      const int width = constant_width(t, 0);
      if (is_relative_jump(t.def->Nome) && !d->constants.empty() && width > 0) {
        const std::int64_t displacement = field_displacement(d->constants[0], width);
        comment += "  destino " + hex_text(jump_target(static_cast<std::int64_t>(k), displacement), 4);
      }
      out += comment_line(std::string(kIndent, ' ') + text, comment);
      found = true;
      break;
    }
    if (!found) out += comment_line("", where + "  dado");
  }
  if (shown < count) {
    // The HEX writer fills the image with zero words after the program: they come back
    // by themselves when the text is assembled again.
    out += comment_line("", hex_text(static_cast<std::int64_t>(shown), 4) + "-" +
                                hex_text(static_cast<std::int64_t>(count - 1), 4) + "  0000");
  }
  return out;
}

int run_disasm(Run& run, const Args& args) {
  if (args.inputs.size() != 2) return run.usage("sao precisos a descricao e o arquivo HEX");
  InstrList instr_list;
  if (!run.instruction_set(args.inputs[0], instr_list)) return 1;
  std::optional<HexImage> image = read_hex_input(run, args.inputs[1]);
  if (!image) return 1;
  run.out << disassemble(instr_list, *image);
  return 0;
}

}  // namespace z7::tool
