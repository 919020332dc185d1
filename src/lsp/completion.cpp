// Completion and signature help. Where a line's instruction stands (its start, or after
// its label) the description's mnemonics come, each with its form (as a snippet of its
// operands when the client takes snippets), and the directives and DB; among the operands,
// the registers and the labels the source defines ("#" asks for the address form). The
// signature is the form of the instruction being written, its operand under the cursor
// active. Reads an analysis; writes a CompletionList or a SignatureHelp.
#include <array>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "lsp/features.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "tool/charset.hpp"
#include "tool/guide.hpp"
#include "tool/lint_slips.hpp"

namespace z7::lsp {

namespace {

using tool::JsonWriter;

// The protocol's kinds of completion items.
constexpr int kKindVariable = 6;
constexpr int kKindKeyword = 14;
constexpr int kKindReference = 18;
constexpr int kKindModule = 9;

constexpr std::array<std::string_view, 6> kDirectives = {".CODE", ".ENDCODE", ".DATA", ".ENDDATA", ".ORG", "DB"};

// The operands of an instruction as a line writes them: "Rn", "Rm", ..., then "#K", "#L",
// ..., or ROTULO for the label of a relative jump.
std::vector<std::string> operand_names(const InstrDef& def) {
  static constexpr std::array<std::string_view, 4> kRegisters = {"Rn", "Rm", "Rp", "Rq"};
  static constexpr std::array<std::string_view, 4> kConstants = {"K", "L", "M", "N"};
  std::vector<std::string> names;
  for (int k = 0; k < def.Reg && k < 16; ++k) {
    names.push_back(k < 4 ? std::string(kRegisters[static_cast<std::size_t>(k)]) : "R" + std::to_string(k + 1));
  }
  const bool jump = is_relative_jump(def.Nome) && def.Label != 0;
  for (int j = 0; j < def.Const && j < 16; ++j) {
    if (jump && j == 0) {
      names.emplace_back("ROTULO");
    } else {
      names.push_back("#" +
                      (j < 4 ? std::string(kConstants[static_cast<std::size_t>(j)]) : "K" + std::to_string(j + 1)));
    }
  }
  return names;
}

std::string help_text(const Description& d, const InstrDef& def) {
  const ScannedInstruction* scanned = scanned_of(d, def);
  if (scanned == nullptr) return "";
  const tool::InstructionHelp help = tool::instruction_help(def, *scanned);
  std::string text = help.form + "\n" + help.counts + "\n" + help.code;
  for (const std::string& note : help.notes) text += "\n" + note;
  return text;
}

void item(JsonWriter& w, std::string_view label, int kind, std::string_view detail, std::string_view documentation,
          const Range& range, std::string_view insert, bool snippet) {
  w.begin_object().member("label", label).member("kind", kind);
  if (!detail.empty()) w.member("detail", detail);
  if (!documentation.empty()) w.member("documentation", documentation);
  w.member("filterText", label).key("textEdit").begin_object().key("range");
  write_range(w, range);
  w.member("newText", insert).end_object();
  w.member("insertTextFormat", snippet ? 2 : 1).end_object();
}

// Text for a snippet: "$", "}" and "\" escaped.
std::string snippet_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '$' || c == '}' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string completion(Analysis& a, Position p, const ClientCaps& caps) {
  if (!a.readable()) return "null";
  const AssemblerPlace place = a.place_of(p);
  const std::vector<tool::SourceToken> tokens = a.tokens(place.line);
  // The word being written ends at the cursor; what stands before it decides what it can be.
  std::size_t from = place.column;
  bool operands = false;
  for (const tool::SourceToken& t : tokens) {
    if (t.offset >= place.column) break;
    if (t.offset + t.text.size() >= place.column) {
      if (t.cls == TC_COMMENT) return "null";
      from = t.offset;
      break;
    }
    if (t.cls == TC_COMMENT) return "null";
    operands = operands || t.cls == TC_INSTRUCTION || t.cls == TC_DB || t.cls == TC_ORG;
  }
  const std::string& raw = a.raw_line(place.line);
  const std::string_view typed = std::string_view(raw).substr(std::min(from, raw.size()), place.column - from);
  const Range range = a.range_of(place.line, from, place.column);
  const Description& d = *a.description();
  JsonWriter w;
  w.begin_object().member("isIncomplete", false).key("items").begin_array();
  if (!operands) {
    for (const InstrDef& def : d.scan.instr_list) {
      if (!is_reachable(d.scan.instr_list, def)) continue;
      std::string insert = snippet_text(def.Nome);
      if (caps.snippets) {
        const std::vector<std::string> names = operand_names(def);
        for (std::size_t k = 0; k < names.size(); ++k) {
          insert += (k == 0 ? " ${" : ", ${") + std::to_string(k + 1) + ":" + snippet_text(names[k]) + "}";
        }
      } else {
        insert = def.Nome;
      }
      item(w, def.Nome, kKindKeyword, tool::instruction_form(def), help_text(d, def), range, insert, caps.snippets);
    }
    for (std::string_view directive : kDirectives) {
      const TokenClass cls = directive == "DB" ? TC_DB : directive == ".ORG" ? TC_ORG : TC_DIRECTIVE;
      item(w, directive, kKindModule, "diretiva", tool::guide_line(cls, directive, 0), range, directive, false);
    }
  } else {
    const bool address = !typed.empty() && typed.front() == kConstantStart;
    if (!address) {
      for (int r = 0; r < 16; ++r) {
        const std::string name = "R" + std::to_string(r);
        item(w, name, kKindVariable, "registrador", tool::guide_line(TC_REGISTER, name, 0), range, name, false);
      }
    }
    for (const std::string& name : a.labels().defined) {
      const std::string text = tool::mixed_to_utf8((address ? "#" : "") + a.written(name));
      item(w, text, kKindReference, address ? "endereço do rótulo" : "valor do rótulo", "", range, text, false);
    }
  }
  return w.end_array().end_object().take();
}

std::string signature_help(Analysis& a, Position p) {
  if (!a.readable()) return "null";
  const AssemblerPlace place = a.place_of(p);
  const std::vector<tool::SourceToken> tokens = a.tokens(place.line);
  const Description& d = *a.description();
  const InstrDef* def = nullptr;
  int active = 0;
  for (const tool::SourceToken& t : tokens) {
    if (t.offset >= place.column) break;
    if (t.cls == TC_COMMENT) return "null";
    if (def == nullptr) {
      if (t.cls == TC_INSTRUCTION) def = d.scan.instr_list.find_instr(t.text);
      continue;
    }
    // An operand counts once a separator follows it before the cursor.
    if (t.offset + t.text.size() < place.column) ++active;
  }
  if (def == nullptr) return "null";
  const std::vector<std::string> names = operand_names(*def);
  std::string label = tool::mixed_to_utf8(def->Nome);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t k = 0; k < names.size(); ++k) {
    label += k == 0 ? " " : ", ";
    spans.emplace_back(label.size(), label.size() + names[k].size());
    label += names[k];
  }
  JsonWriter w;
  w.begin_object().key("signatures").begin_array().begin_object().member("label", label);
  w.member("documentation", help_text(d, *def)).key("parameters").begin_array();
  for (const auto& [start, end] : spans) {
    // Offsets in UTF-16 code units of the label: the mnemonic may hold letters beyond ASCII.
    const auto units = [&label](std::size_t bytes) { return utf16_length(std::string_view(label).substr(0, bytes)); };
    w.begin_object().key("label").begin_array().integer(units(start)).integer(units(end)).end_array().end_object();
  }
  w.end_array().end_object().end_array();
  w.member("activeSignature", 0).member("activeParameter", static_cast<std::int64_t>(active));
  return w.end_object().take();
}

}  // namespace z7::lsp
