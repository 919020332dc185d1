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
#include "tool/charset.hpp"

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

}  // namespace

std::string disassemble(const InstrList& instr_list, const HexImage& image) {
  const WordDecoder decoder(instr_list);

  std::size_t count = image.word_count();
  std::size_t shown = count;
  while (shown > 0 && image.word(shown - 1) == 0) --shown;

  std::string out;
  for (std::size_t k = 0; k < shown; ++k) {
    std::uint16_t word = image.word(k);
    std::string where = hex_text(static_cast<std::int64_t>(k), 4) + "  " + hex_text(word, 4);
    std::optional<WordDecoder::Match> m = decoder.decode(word);
    if (!m) {
      out += comment_line("", where + "  dado");
      continue;
    }
    const CodeTemplate& t = decoder.templates()[m->index];
    const DecodedWord& d = m->operands;
    std::string comment = where;
    const int width = constant_width(t, 0);
    if (is_relative_jump(t.def->Nome) && !d.constants.empty() && width > 0) {
      const std::int64_t displacement = field_displacement(d.constants[0], width);
      comment += "  destino " + hex_text(jump_target(static_cast<std::int64_t>(k), displacement), 4);
    }
    out += comment_line(std::string(kIndent, ' ') + instruction_text(t, d), comment);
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
  // The mnemonics are the description's bytes, kept so that the text assembles again; only
  // a control character among them is shown escaped.
  const std::string text = disassemble(instr_list, *image);
  run.out << escaped_controls(text, kToolTextIsUtf8 && is_utf8(text));
  return 0;
}

}  // namespace z7::tool
