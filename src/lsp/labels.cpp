// The features of labels: where the one under the cursor is defined, where it is used, its
// places highlighted, renamed everywhere (to a name that the assembler reads as a label in
// every place it stands), and the outline of the source: its sections and its labels.
// Names are compared as the assembler compares them, upper-cased. Reads an analysis;
// writes Locations, DocumentHighlights, a WorkspaceEdit and DocumentSymbols.
#include <optional>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "lsp/features.hpp"
#include "passes/passes.hpp"
#include "tool/charset.hpp"

namespace z7::lsp {

namespace {

using tool::JsonWriter;

// These are SymbolKind numbers of the Language Server Protocol, so their values are fixed.
// Sections are shown as namespaces, labels on a DB line as variables and other labels as
// functions.
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolFunction = 12;
constexpr int kSymbolVariable = 13;

// What label_at found: the key into the label index, and the place of the bare name, without the
// ":" of a definition or the "#" of a use.
struct LabelAt {
  std::string name;  // upper case
  LabelPlace place;
};

// The label whose name holds the cursor: a definition or a use.
std::optional<LabelAt> label_at(Analysis& a, Position p) {
  if (!a.readable()) return std::nullopt;
  const AssemblerPlace place = a.place_of(p);
  const LabelIndex& index = a.labels();
  const std::optional<tool::SourceToken> t = a.token_at(place.line, place.column);
  if (!t || (t->cls != TC_LABEL_DEF && t->cls != TC_NAME)) return std::nullopt;
  std::string_view name = t->text;
  // The column moves along with the start of the name, so that the place covers the name alone:
  // "#LOOP" at offset 4 gives column 5 and length 4.
  std::size_t column = t->offset;
  if (t->cls == TC_LABEL_DEF) name.remove_suffix(1);
  if (!name.empty() && name.front() == kConstantStart) {
    name.remove_prefix(1);
    ++column;
  }
  // A name that is not in the index is refused here, which is what lets the callers hand the
  // result to places_of.
  if (name.empty() || index.places.count(std::string(name)) == 0) return std::nullopt;
  return LabelAt{std::string(name), LabelPlace{place.line, column, name.size(), t->cls == TC_LABEL_DEF}};
}

// The name must be in the index, since at() throws for an unknown key. Callers get it from
// label_at or ask count() first.
const std::vector<LabelPlace>& places_of(Analysis& a, const std::string& name) { return a.labels().places.at(name); }

Range range_of(Analysis& a, const LabelPlace& p) { return a.range_of(p.line, p.column, p.column + p.length); }

// Whether `name`, as the assembler reads it, is a label's name wherever it stands: "NAME:"
// a definition, "NAME" and "#NAME" names (not a register, a directive, DB, a constant or a
// mnemonic); "" when it is, else why not.
std::string name_problem(const Description& d, const std::string& name) {
  if (name.empty()) return "o nome está vazio";
  for (char c : name) {
    if (is_separator(c) || c == '\0') return "um rótulo é uma palavra só, sem espaços nem vírgulas";
  }
  // The classification is a trial: its complaints go to a local reporter, and only the class that
  // comes back counts.
  TextOut quiet;
  Reporter rep(quiet);
  rep.record_and_continue();
  const InstrList& list = d.scan.instr_list;
  // Rename writes the same bare name at definitions and uses alike and leaves the marks beside it,
  // so the name has to pass in all three forms. It must come already upper-cased, as rename does.
  if (classify_token(name, list, rep, Place()) != TC_NAME ||
      classify_token("#" + name, list, rep, Place()) != TC_NAME ||
      classify_token(name + ":", list, rep, Place()) != TC_LABEL_DEF) {
    return name +
           " não seria lido como rótulo (é um mnemônico, registrador, diretiva, constante, comentário, ou "
           "termina em :)";
  }
  return "";
}

// The source's sections: the lines of .CODE and .ENDCODE, .DATA and .ENDDATA.
struct Section {
  std::string name;
  std::int64_t first = 0;
  // Both ends are counted in. 0 means that no closing directive has been met yet.
  std::int64_t last = 0;
};

}  // namespace

// Gives every definition, so a label defined twice yields two locations. A label that is used but
// not defined yields an empty array, while "null" means that there is no label under the cursor.
std::string definition(Analysis& a, std::string_view uri, Position p) {
  const std::optional<LabelAt> at = label_at(a, p);
  if (!at) return "null";
  JsonWriter w;
  w.begin_array();
  for (const LabelPlace& place : places_of(a, at->name)) {
    if (place.definition) write_location(w, uri, range_of(a, place));
  }
  return w.end_array().take();
}

std::string references(Analysis& a, std::string_view uri, Position p, bool with_definitions) {
  const std::optional<LabelAt> at = label_at(a, p);
  if (!at) return "null";
  JsonWriter w;
  w.begin_array();
  for (const LabelPlace& place : places_of(a, at->name)) {
    // Without definitions only the uses are listed, even when the cursor stands on the definition
    // itself.
    if (with_definitions || !place.definition) write_location(w, uri, range_of(a, place));
  }
  return w.end_array().take();
}

std::string document_highlight(Analysis& a, Position p) {
  const std::optional<LabelAt> at = label_at(a, p);
  if (!at) return "null";
  JsonWriter w;
  w.begin_array();
  for (const LabelPlace& place : places_of(a, at->name)) {
    w.begin_object().key("range");
    write_range(w, range_of(a, place));
    // DocumentHighlightKind of the protocol: 3 is a write, here the definition, and 2 is a read,
    // here a use.
    w.member("kind", place.definition ? 3 : 2).end_object();
  }
  return w.end_array().take();
}

std::string prepare_rename(Analysis& a, Position p) {
  const std::optional<LabelAt> at = label_at(a, p);
  if (!at) return "null";
  const std::string& raw = a.raw_line(at->place.line);
  JsonWriter w;
  w.begin_object().key("range");
  write_range(w, range_of(a, at->place));
  // The placeholder is cut from the raw line, because at->name is upper-cased and would not show
  // the label as it was written.
  w.member("placeholder", raw.substr(at->place.column, at->place.length));
  return w.end_object().take();
}

// Runs its checks in order and makes the edit only when `problem` is still empty; on failure the
// result is "". The upper-cased name serves the checks, while the edit carries the name as the
// client sent it.
std::string rename(Analysis& a, std::string_view uri, Position p, std::string_view name, std::string& problem) {
  const std::optional<LabelAt> at = label_at(a, p);
  if (!at) {
    problem = "o cursor não está num rótulo";
    return "";
  }
  // The name as the saved file would hold it, and as the assembler reads it.
  const AssemblerText saved = assembler_text(name);
  if (!saved.unencodable.empty()) {
    problem = "o nome tem caracteres sem byte em Windows-1252";
    return "";
  }
  std::string upper = saved.bytes;
  uppercase_source(upper);
  problem = name_problem(*a.description(), upper);
  // The same name in another case is let through: "loop" to "Loop" gives LOOP on both sides. A
  // different name clashes only if it has a definition; one that is merely used does not stop the
  // rename.
  if (problem.empty() && upper != at->name && a.labels().places.count(upper) != 0) {
    for (const LabelPlace& other : places_of(a, upper)) {
      if (other.definition) {
        problem = "o rótulo " + tool::mixed_to_utf8(a.written(upper)) + " já existe (linha " +
                  std::to_string(other.line) + ")";
        break;
      }
    }
  }
  if (!problem.empty()) return "";
  JsonWriter w;
  w.begin_object().key("changes").begin_object().key(uri).begin_array();
  // Definitions and uses are replaced together, so the references still match. The places exclude
  // ":" and "#", which stay in the text.
  for (const LabelPlace& place : places_of(a, at->name)) {
    w.begin_object().key("range");
    write_range(w, range_of(a, place));
    w.member("newText", name).end_object();
  }
  return w.end_array().end_object().end_object().take();
}

// Works in three steps: find the sections, collect one entry for each defined label, then merge
// the two lists in a single walk. The client's capability picks between nested symbols and a flat
// list.
std::string document_symbols(Analysis& a, std::string_view uri, const ClientCaps& caps) {
  if (!a.readable()) return "null";
  std::vector<Section> sections;
  const std::size_t n = a.line_count();
  for (std::size_t i = 0; i < n; ++i) {
    const auto line = static_cast<std::int64_t>(i + 1);
    for (const tool::SourceToken& t : a.tokens(line)) {
      if (t.cls != TC_DIRECTIVE) continue;
      if (t.text == ".CODE" || t.text == ".DATA") sections.push_back(Section{std::string(t.text), line, 0});
      const std::string_view opened = t.text == ".ENDCODE" ? ".CODE" : t.text == ".ENDDATA" ? ".DATA" : "";
      if (!opened.empty() && !sections.empty() && sections.back().name == opened && sections.back().last == 0) {
        sections.back().last = line;
      }
    }
  }
  for (Section& s : sections) {
    // A section left open runs to the last line of the source, so it may overlap the sections
    // after it.
    if (s.last == 0) s.last = static_cast<std::int64_t>(n);
  }
  Assembly& run = a.assembly();
  const LabelIndex& index = a.labels();
  const auto line_range = [&a](std::int64_t first, std::int64_t last) {
    return Range{a.position_of(first, 0), a.position_of(last, a.raw_line(last).size())};
  };
  struct Label {
    // Points into the index, which has to outlive this list.
    const std::string* name;
    LabelPlace place;
    bool data;
  };
  std::vector<Label> labels;
  for (const std::string& name : index.defined) {
    for (const LabelPlace& place : index.places.at(name)) {
      if (!place.definition) continue;
      bool data = false;
      for (const tool::SourceToken& t : a.tokens(place.line)) data = data || t.cls == TC_DB;
      labels.push_back(Label{&name, place, data});
      // The outline shows a label once, at its first definition, even if it is defined again.
      break;
    }
  }
  // In the nested form the parent's "children" array says where the label belongs, so `in` is used
  // only in the flat form, as containerName. A null `in` means that the label is outside the
  // sections.
  const auto write_label = [&](JsonWriter& w, const Label& l, const Section* in) {
    const Symbol* s = run.symbol_list.find_symbol(*l.name);
    const std::string detail = s == nullptr ? std::string() : std::string(s->address);
    const std::string shown = tool::mixed_to_utf8(a.raw_line(l.place.line).substr(l.place.column, l.place.length));
    const int kind = l.data ? kSymbolVariable : kSymbolFunction;
    if (caps.hierarchical_symbols) {
      w.begin_object().member("name", shown).member("detail", detail).member("kind", kind).key("range");
      write_range(w, line_range(l.place.line, l.place.line));
      w.key("selectionRange");
      write_range(w, range_of(a, l.place));
      w.end_object();
    } else {
      w.begin_object().member("name", shown).member("kind", kind).key("location");
      write_location(w, uri, range_of(a, l.place));
      if (in != nullptr) w.member("containerName", in->name);
      w.end_object();
    }
  };
  // Labels and sections are both in line order: each label goes to the first section open
  // at its line, in one walk.
  JsonWriter w;
  w.begin_array();
  std::size_t next = 0;
  for (const Section& s : sections) {
    for (; next < labels.size() && labels[next].place.line < s.first; ++next) write_label(w, labels[next], nullptr);
    const std::size_t first = next;
    while (next < labels.size() && labels[next].place.line <= s.last) ++next;
    if (caps.hierarchical_symbols) {
      w.begin_object().member("name", s.name).member("kind", kSymbolNamespace).key("range");
      write_range(w, line_range(s.first, s.last));
      w.key("selectionRange");
      // The selection is the opening directive's line, which lies inside the full range, as the
      // protocol requires.
      write_range(w, line_range(s.first, s.first));
      w.key("children").begin_array();
      for (std::size_t k = first; k < next; ++k) write_label(w, labels[k], &s);
      w.end_array().end_object();
    } else {
      w.begin_object().member("name", s.name).member("kind", kSymbolNamespace).key("location");
      write_location(w, uri, line_range(s.first, s.last));
      w.end_object();
      for (std::size_t k = first; k < next; ++k) write_label(w, labels[k], &s);
    }
  }
  // The labels after the last section, or all of them when the source has no section, go to the
  // top level.
  for (; next < labels.size(); ++next) write_label(w, labels[next], nullptr);
  return w.end_array().take();
}

}  // namespace z7::lsp
