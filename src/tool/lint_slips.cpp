// What a slip of a token is and how it is mended, and the form of an instruction, for the
// ajuda of lint's findings. Reads tokens and an InstrDef; writes texts.
#include "tool/lint_slips.hpp"

#include <algorithm>
#include <array>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

namespace {

bool all_of(std::string_view text, bool (*pred)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), pred);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return hex_digit_value(c) >= 0; }
bool is_bit(char c) { return c == '0' || c == '1'; }

// A number as a student writes it without "#": 10, -3, 0FFH, 101B.
bool written_number(std::string_view t) {
  if (t.size() >= 2 && t.back() == 'H') return is_digit(t.front()) && all_of(t.substr(0, t.size() - 1), is_hex);
  if (t.size() >= 2 && t.back() == 'B') return all_of(t.substr(0, t.size() - 1), is_bit);
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  return all_of(t, is_digit);
}

// The digits of hexadecimal written in another language's way: 0x1F, $1F, #0x1F, #$1F.
std::optional<std::string_view> foreign_hex(std::string_view t) {
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() > 2 && t.substr(0, 2) == "0X" && all_of(t.substr(2), is_hex)) return t.substr(2);
  if (t.size() > 1 && t.front() == '$' && all_of(t.substr(1), is_hex)) return t.substr(1);
  return std::nullopt;
}

// The bits of binary written in another language's way: 0b1011, #0b1011.
std::optional<std::string_view> foreign_binary(std::string_view t) {
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() > 2 && t.substr(0, 2) == "0B" && all_of(t.substr(2), is_bit)) return t.substr(2);
  return std::nullopt;
}

// R and digits that name no register: R16, R20, R01.
bool register_past_range(std::string_view t) {
  return t.size() >= 2 && t.front() == 'R' && all_of(t.substr(1), is_digit) && !is_register(t);
}

// The line with the bytes [from, to) replaced by `text`.
std::string replaced(std::string_view raw, std::size_t from, std::size_t to, std::string_view text) {
  return joined({raw.substr(0, from), text, raw.substr(std::min(to, raw.size()))});
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

bool parses(std::string_view constant) {
  TextOut scratch;
  Reporter rep(scratch);
  rep.record_and_continue();
  return parse_constant(constant, rep, Place()).has_value() && rep.reports().empty();
}

// A constant written in another way: `mended` is how it is written, `rule` the rule the
// token breaks; after .ORG the ajuda names the directive too.
Slip constant_slip(Slip s, SlipKind kind, const SourceToken& t, std::string mended, std::string_view rule) {
  s.kind = kind;
  s.help = t.previous == TC_ORG ? joined({"o endereco de .ORG e uma constante, e ", rule, ": .ORG ", mended})
                                : joined({rule, ": ", mended});
  s.replacement = std::move(mended);
  return s;
}

}  // namespace

std::optional<Slip> slip_of(const std::vector<SourceToken>& tokens, std::size_t i, std::string_view raw) {
  const SourceToken& t = tokens[i];
  if (t.cls == TC_COMMENT || t.cls == TC_INSTRUCTION || t.cls == TC_REGISTER || t.cls == TC_DIRECTIVE ||
      t.cls == TC_ORG || t.cls == TC_DB) {
    return std::nullopt;
  }
  const std::size_t end = t.offset + t.text.size();
  const std::string_view written = raw.substr(t.offset, t.text.size());
  Slip s;
  s.token = i;
  s.from = t.offset;
  s.to = end;
  // A comment in another language's way: the rest of the line is read as operands, up to
  // a comment of its own.
  const bool marker = t.text.substr(0, 2) == "//" || t.text.substr(0, 2) == "--";
  const bool more = i + 1 < tokens.size() && tokens[i + 1].cls != TC_COMMENT;
  if (marker || (t.text == "#" && more)) {
    const std::size_t after = t.offset + (marker ? 2 : 1);
    std::size_t own = raw.size();
    for (std::size_t k = i + 1; k < tokens.size(); ++k) {
      if (tokens[k].cls == TC_COMMENT) own = tokens[k].offset;
    }
    s.kind = SlipKind::CommentMarker;
    s.to = after;
    s.replacement = ";";
    s.help = "um comentario comeca com ;: " + trimmed(joined({";", raw.substr(after, own - after)}));
    return s;
  }
  if (std::size_t semicolon = t.text.find(kCommentStart); semicolon != std::string_view::npos && semicolon > 0) {
    const std::string mended = joined({written.substr(0, semicolon), " ", written.substr(semicolon)});
    s.kind = SlipKind::GluedComment;
    s.replacement = mended;
    s.help = "um ; colado a uma palavra faz parte dela: ponha um espaco antes do ;: " + mended;
    return s;
  }
  if (std::optional<std::string_view> digits = foreign_hex(t.text)) {
    return constant_slip(std::move(s), SlipKind::HexNotation, t, joined({"#", *digits, "H"}),
                         "hexadecimal se escreve com # antes e H no fim");
  }
  if (std::optional<std::string_view> bits = foreign_binary(t.text)) {
    return constant_slip(std::move(s), SlipKind::BinaryNotation, t, joined({"#", *bits, "B"}),
                         "binario se escreve com # antes e B no fim");
  }
  if (t.cls == TC_NAME && t.text.front() != '#' && written_number(t.text) && parses(joined({"#", t.text}))) {
    return constant_slip(std::move(s), SlipKind::MissingHash, t, joined({"#", written}), "uma constante leva #");
  }
  if (t.cls == TC_NAME && register_past_range(t.text)) {
    s.kind = SlipKind::RegisterRange;
    s.replacement = "R15";  // any register: the line is tried with one
    s.sure = false;
    s.help = joined({"os registradores sao R0 a R15: ", written, " nao existe"});
    return s;
  }
  return std::nullopt;
}

std::string mended(std::string_view raw, const std::vector<Slip>& slips) {
  // From the last to the first, so that the offsets of the ones before stay true.
  std::string line(raw);
  for (auto it = slips.rbegin(); it != slips.rend(); ++it) line = replaced(line, it->from, it->to, it->replacement);
  return line;
}

bool constant_range(const InstrDef& def, int j, std::int64_t& low, std::int64_t& high) {
  const CodeTemplate t = model_template(def);
  if (j < 0 || static_cast<std::size_t>(j) >= t.constant_fields.size()) return false;
  const std::vector<int>& widths = t.constant_fields[static_cast<std::size_t>(j)];
  if (widths.empty()) return false;
  low = field_min(static_cast<std::size_t>(widths[0]));
  high = field_max(static_cast<std::size_t>(widths[0]));
  for (int w : widths) {
    low = std::max(low, field_min(static_cast<std::size_t>(w)));
    high = std::min(high, field_max(static_cast<std::size_t>(w)));
  }
  return low <= high;
}

namespace {

constexpr std::array<std::string_view, 4> kRegisterNames = {"Rn", "Rm", "Rp", "Rq"};
constexpr std::array<std::string_view, 4> kConstantNames = {"K", "L", "M", "N"};

std::string constant_name(int j) {
  return j < 4 ? std::string(kConstantNames[static_cast<std::size_t>(j)]) : "K" + std::to_string(j + 1);
}

bool jumps_to_label(const InstrDef& def) { return is_relative_jump(def.Nome) && def.Label != 0; }

}  // namespace

std::string instruction_operands(const InstrDef& def) {
  std::string form = def.Nome;
  const bool jump = jumps_to_label(def);
  for (int k = 0; k < def.Reg; ++k) {
    form += k == 0 ? " " : ", ";
    form += k < 4 ? std::string(kRegisterNames[static_cast<std::size_t>(k)]) : "R" + std::to_string(k + 1);
  }
  for (int j = 0; j < def.Const; ++j) {
    form += def.Reg == 0 && j == 0 ? " " : ", ";
    form += jump && j == 0 ? "ROTULO" : "#" + constant_name(j);
  }
  return form;
}

std::string instruction_form(const InstrDef& def, const std::vector<std::string>& reads) {
  if (def.Reg <= 0 && def.Const <= 0) return def.Nome + ", sem operandos";
  const bool jump = jumps_to_label(def);
  std::string form = instruction_operands(def);
  for (int j = jump ? 1 : 0; j < def.Const; ++j) {
    std::int64_t low = 0;
    std::int64_t high = 0;
    if (constant_range(def, j, low, high)) {
      form += joined({", com ", constant_name(j), " de ", std::to_string(low), " a ", std::to_string(high)});
      if (static_cast<std::size_t>(j) < reads.size() && !reads[static_cast<std::size_t>(j)].empty()) {
        form += joined({" (", def.Nome, " le ", reads[static_cast<std::size_t>(j)], ")"});
      }
    }
  }
  if (jump) return form;
  if (def.Label != 0) return form + "; no lugar de uma constante vale um rotulo (NOME ou #NOME)";
  return def.Const > 0 ? form + "; rotulo nao aceito" : form;
}

}  // namespace z7::tool
