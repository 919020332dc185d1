// The help of a source's words: an instruction as the description defines it, read through
// the model of its template (which operand fills which digit, each constant's field), and
// the guide's line for registers, constants, labels, directives and names. Reads an
// InstrDef with its scanned block, or a token; writes UTF-8 text.
#include "tool/guide.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "tool/charset.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

namespace {

// Only exactly 1 takes the singular, so 0 reads as plural: "0 constantes", "1 ciclo", "2
// palavras".
std::string plural(std::int64_t n, std::string_view one, std::string_view many) {
  return joined({std::to_string(n), " ", n == 1 ? one : many});
}

// Cuts blanks from both ends of the view and copies what is left, so a caller may pass a temporary
// string. Text of blanks alone gives "".
std::string trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// "dígito 1 = 4; dígito 2 = 1º registrador; dígito 3 = 0; dígito 4 = 1ª constante, bits 3-0".
std::string digits_text(const CodeTemplate& t) {
  // Walks the four digit positions of the code word in output_digit's order. Positions and
  // operands count from 0 in the template and from 1 in the text.
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const SlotContent* s = output_digit(t, i);
    const std::string at = "dígito " + std::to_string(i + 1);
    if (i != 0) out += "; ";
    // A position that no field fills has no slot, so it must be dealt with before the switch reads
    // s->kind.
    if (s == nullptr) {
      out += at + ": sem campo";
      continue;
    }
    switch (s->kind) {
      case SlotContent::Kind::Literal: out += at + " = " + mixed_to_utf8(s->text); break;
      case SlotContent::Kind::Register: out += at + " = " + std::to_string(s->operand + 1) + "º registrador"; break;
      // Nibbles count from the constant's low end: nibble 0 gives "bits 3-0", nibble 1 gives "bits
      // 7-4".
      case SlotContent::Kind::Constant:
        out += at + " = " + std::to_string(s->operand + 1) + "ª constante, bits " + std::to_string(4 * s->nibble + 3) +
               "-" + std::to_string(4 * s->nibble);
        break;
      case SlotContent::Kind::Marker: out += at + ": marcador " + mixed_to_utf8(s->text) + " não preenchido"; break;
    }
  }
  return out;
}

// The word digit by digit: a literal digit as written, r1 for the first register, k1 for
// the first constant.
std::string digit_pattern(const CodeTemplate& t) {
  // Same walk and same operand numbers as digits_text, so r1 here is its "1º registrador".
  // Literals and unfilled markers both show their own text; a position without a slot shows "?".
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const SlotContent* s = output_digit(t, i);
    if (i != 0) out += ' ';
    if (s == nullptr) {
      out += '?';
    } else if (s->kind == SlotContent::Kind::Register) {
      out += "r" + std::to_string(s->operand + 1);
    } else if (s->kind == SlotContent::Kind::Constant) {
      out += "k" + std::to_string(s->operand + 1);
    } else {
      out += mixed_to_utf8(s->text);
    }
  }
  return out;
}

// The directives the guide explains, by their text.
struct DirectiveLine {
  // Compared whole with the token's text in guide_line, so the case and the leading dot count; DB
  // has no dot.
  std::string_view directive;
  std::string_view line;
};
// clang-format off
constexpr std::array<DirectiveLine, 6> kDirectiveLines = {{
    {".CODE", "Marca o início do código (no máximo uma vez). O montador não separa nada por causa dela."},
    {".ENDCODE", "Marca o fim do código: vem depois de .CODE, no máximo uma vez."},
    {".DATA", "Marca o início dos dados (no máximo uma vez)."},
    {".ENDDATA", "Marca o fim dos dados: vem depois de .DATA, no máximo uma vez."},
    {".ORG", ".ORG #N: as linhas seguintes ficam a partir do endereço N. A imagem HEX não muda de ordem: depois de um "
             ".ORG no código as palavras saem do lugar (aviso fora-de-posicao)."},
    {"DB", "DB: palavras de dados a partir do endereço da linha; o rótulo da linha recebe o valor da primeira. Os "
           "dados não vão para a imagem HEX."},
}};
// clang-format on

std::string hex16(std::int32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The conversion to unsigned wraps modulo 2^32 and the mask keeps the low 16 bits: -8 becomes
  // FFFFFFF8, then FFF8.
  const auto w = static_cast<std::uint32_t>(v) & 0xFFFFu;
  std::string out;
  // Four fixed steps from the high nibble down keep the leading zeros: 10 gives 000A.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(w >> shift) & 15u];
  return out;
}

std::string binary16(std::int32_t v) {
  const auto w = static_cast<std::uint32_t>(v) & 0xFFFFu;
  std::string out;
  // The shift binds tighter than the &, so this tests one bit at a time, from bit 15 down to bit
  // 0.
  for (int bit = 15; bit >= 0; --bit) out += (w >> bit & 1u) != 0 ? '1' : '0';
  return out;
}

}  // namespace

// The operands, counts and code come from `def` and the template built from it; `scanned` gives
// only the free lines and the line number, so both must describe the same instruction.
InstructionHelp instruction_help(const InstrDef& def, const ScannedInstruction& scanned) {
  InstructionHelp help;
  const CodeTemplate t = model_template(def);
  std::vector<std::string> form;
  // Negative counts are raised to 0 first: cast to size_t they would become huge and reserve would
  // throw.
  form.reserve(static_cast<std::size_t>(std::max(def.Reg, 0)) + static_cast<std::size_t>(std::max(def.Const, 0)));
  for (int i = 0; i < def.Reg; ++i) {
    // The first two registers are Ra and Rb; from the third on they take their number, R3, R4.
    form.push_back("R" +
                   (i == 0   ? std::string("a")
                    : i == 1 ? std::string("b")
                             : std::to_string(i + 1)) +
                   " (R0 a R15)");
  }
  // A constant may fill several fields, and its value has to fit the narrowest. Widths of 2 and 1
  // digits give digits = 1, shown as 4 bits with the range of a one-digit field. The width starts
  // at 4, which is also the most it can be.
  for (std::size_t j = 0; j < t.constant_fields.size(); ++j) {
    int digits = 4;
    for (int w : t.constant_fields[j]) digits = w < digits ? w : digits;
    const auto d = static_cast<std::size_t>(digits);
    const std::string name = def.Const > 1 ? "#k" + std::to_string(j + 1) : "#k";
    form.push_back(name + " (" + std::to_string(4 * digits) + " bits: de " + std::to_string(field_min(d)) + " a " +
                   std::to_string(field_max(d)) + (def.Label != 0 ? "; ou um rótulo" : "") + ")");
  }
  // Constants the instruction takes but the template has no field for are still listed, since the
  // source line must write them.
  for (auto j = static_cast<std::int32_t>(t.constant_fields.size()); j < def.Const; ++j) {
    form.emplace_back("#k (não vai ao código)");
  }
  help.form = "Forma: " + mixed_to_utf8(def.Nome);
  // A space sets the first operand off from the mnemonic, a comma each later one.
  for (std::size_t i = 0; i < form.size(); ++i) help.form += (i == 0 ? " " : ", ") + form[i];
  help.counts = plural(def.Reg, "registrador", "registradores") + ", " + plural(def.Const, "constante", "constantes") +
                "; " + plural(def.Palvras, "palavra", "palavras") + ", " + plural(def.Clock, "ciclo", "ciclos");
  // An empty code_text means the word cannot be formed, so the message replaces the pattern;
  // digits_text still follows and shows which digit is "sem campo".
  help.code =
      "Código: " + (code_text(t).empty() ? std::string("(um campo não tem dígito: erro 119)") : digit_pattern(t)) +
      " — " + digits_text(t);
  for (const TextLine& line : scanned.flag_lines) help.notes.push_back(trimmed(mixed_to_utf8(line.text)));
  help.where = "Definida na linha " + std::to_string(scanned.line) + " da descrição.";
  return help;
}

std::string guide_line(TokenClass cls, std::string_view text, std::int32_t value) {
  const std::string word = mixed_to_utf8(text);
  switch (cls) {
    // Drops the leading letter, R7 giving "7"; the text must not be empty, or substr throws.
    case TC_REGISTER: return "Registrador " + word.substr(1) + " de 16 (R0 a R15).";
    case TC_CONSTANT:
      // The decimal keeps the sign while the other two show the low 16 bits: -8 reads as -8, FFF8H
      // and 1111111111111000B.
      return "Constante: " + std::to_string(value) + " em decimal, " + hex16(value) + "H em hexadecimal e " +
             binary16(value) + "B em binário, em 16 bits.";
    case TC_LABEL_DEF:
      return "Rótulo: vale o endereço desta linha. #NOME dá o endereço; NOME sem # dá o valor (o primeiro DB).";
    case TC_DIRECTIVE:
    case TC_ORG:
    case TC_DB:
      // The three classes share one table, and a text that is not in it falls through to the
      // unknown-directive line.
      for (const DirectiveLine& d : kDirectiveLines) {
        if (d.directive == text) return std::string(d.line);
      }
      return "Diretiva desconhecida: o montador só conhece .CODE, .ENDCODE, .DATA, .ENDDATA e .ORG.";
    case TC_NAME:
      // A name led by the constant mark stands for the label's address, a bare one for its value;
      // the mark is dropped to give the label's name.
      if (!word.empty() && word.front() == kConstantStart) {
        return word + ": o endereço do rótulo " + word.substr(1) + ".";
      }
      return word + ": o valor do rótulo " + word + " (o do seu primeiro DB, ou 0000); para o endereço, #" + word +
             ". Nos seis saltos relativos, as duas formas dão o endereço.";
    default: return "";
  }
}

}  // namespace z7::tool
