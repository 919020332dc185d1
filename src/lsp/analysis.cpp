// One version of a source, analysed: lint at once (its findings are what the editor shows
// after every change), the rest when a request asks for it. The lines are read with the
// assembler's own line reader and classified by its own classifier, so that the words the
// features see are the words the assembler sees. Reads the document and its description.
#include "lsp/analysis.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"

namespace z7::lsp {

// Keeps a reference to `doc`, so the document must outlive the analysis. The size is tested before
// the conversion: a source over kMaxLinted leaves text_ and findings_ empty.
Analysis::Analysis(const TextDocument& doc, std::shared_ptr<const Description> description, std::string problem)
    : doc_(doc), description_(std::move(description)), problem_(std::move(problem)) {
  too_large_ = doc_.text().size() > kMaxLinted;
  if (too_large_) return;
  text_ = assembler_text(doc_.text());
  // text_ is filled by now even without a usable description, so positions can still be mapped;
  // only lint needs description_, which may be null here.
  if (!readable()) return;
  findings_ = tool::lint_program(description_->name, description_->text, "fonte", text_.bytes);
}

// Fills raw_ and upper_ in step, so one index serves both. It runs once: the token views handed
// out point into upper_, and a later change to it would leave them dangling.
void Analysis::read_lines() {
  if (lines_read_) return;
  lines_read_ = true;
  LineReader reader{std::string(text_.bytes)};
  std::string line;
  while (fetch_line(line, reader) == 0) {
    raw_.push_back(line);
    uppercase_source(line);
    upper_.push_back(line);
  }
}

std::size_t Analysis::line_count() {
  read_lines();
  return raw_.size();
}

const std::string& Analysis::raw_line(std::int64_t line) {
  static const std::string kNone;
  read_lines();
  if (line < 1 || static_cast<std::uint64_t>(line) > raw_.size()) return kNone;
  return raw_[static_cast<std::size_t>(line - 1)];
}

// The tokens are views into `upper`, which must outlive them, and each offset is the distance
// between the two data pointers. Errors that classify_token reports go to a local Reporter and are
// dropped.
std::vector<tool::SourceToken> line_tokens(std::string_view upper, const InstrList& instructions) {
  std::vector<tool::SourceToken> out;
  TextOut quiet;
  Reporter rep(quiet);
  rep.record_and_continue();
  std::size_t position = 0;
  TokenClass previous = TC_LINE_START;
  for (std::string_view t = next_token(upper, position); !t.empty(); t = next_token(upper, position)) {
    const TokenClass cls = classify_token(t, instructions, rep, Place());
    const auto offset = static_cast<std::size_t>(t.data() - upper.data());
    if (cls == TC_COMMENT) t = upper.substr(offset);
    out.push_back(tool::SourceToken{offset, t, cls, previous});
    if (cls == TC_COMMENT) break;
    previous = cls;
  }
  return out;
}

// Matches by address, not by content: `def` must be the element inside d.scan.instr_list, and a
// copy of it yields null. Its index there selects the scanned block.
const ScannedInstruction* scanned_of(const Description& d, const InstrDef& def) {
  std::size_t index = 0;
  for (const InstrDef& each : d.scan.instr_list) {
    if (&each == &def) return index < d.scan.instructions.size() ? &d.scan.instructions[index] : nullptr;
    ++index;
  }
  return nullptr;
}

std::vector<tool::SourceToken> Analysis::tokens(std::int64_t line) {
  read_lines();
  if (!readable() || line < 1 || static_cast<std::uint64_t>(line) > upper_.size()) return {};
  return line_tokens(upper_[static_cast<std::size_t>(line - 1)], description_->scan.instr_list);
}

// Both ends count: a token at offset 4 of length 3 matches columns 4 to 7. If another starts at 7,
// column 7 gives that later one, since the loop goes on until an offset passes the column.
std::optional<tool::SourceToken> Analysis::token_at(std::int64_t line, std::size_t column) {
  std::optional<tool::SourceToken> found;
  for (const tool::SourceToken& t : tokens(line)) {
    if (t.offset <= column && column <= t.offset + t.text.size()) found = t;
    if (t.offset > column) break;
  }
  return found;
}

// Run once and kept; without a readable source the result stays a default Assembly.
Assembly& Analysis::assembly() {
  if (!assembly_) {
    assembly_.emplace();
    if (readable()) {
      TextOut quiet;
      Reporter rep(quiet);
      rep.record_and_continue();
      run_passes(description_->scan.instr_list, SourceInput::text(text_.bytes), *assembly_, rep);
    }
  }
  return *assembly_;
}

const LabelIndex& Analysis::labels() {
  if (labels_) return *labels_;
  labels_.emplace();
  LabelIndex& index = *labels_;
  std::unordered_set<std::string_view> defined;
  const std::size_t n = line_count();
  for (std::size_t i = 0; i < n; ++i) {
    const auto line = static_cast<std::int64_t>(i + 1);
    for (const tool::SourceToken& t : tokens(line)) {
      LabelPlace place{line, t.offset, t.text.size(), false};
      std::string_view name = t.text;
      // The recorded place covers the bare name: "LOOP:" at offset 0 gives column 0, length 4, and
      // "#LOOP" at offset 8 gives column 9, length 4.
      if (t.cls == TC_LABEL_DEF) {
        name.remove_suffix(1);
        place.length = name.size();
        place.definition = true;
      } else if (t.cls == TC_NAME) {
        if (name.front() == kConstantStart) {
          name.remove_prefix(1);
          ++place.column;
          place.length = name.size();
        }
      } else {
        continue;
      }
      if (name.empty()) continue;
      auto it = index.places.try_emplace(std::string(name)).first;
      // `defined` holds views of the map's keys, which stay put when an unordered_map rehashes. A
      // repeated definition fails the insert, so its name is listed once.
      if (place.definition && defined.insert(it->first).second) index.defined.push_back(it->first);
      it->second.push_back(place);
    }
  }
  return index;
}

// Columns found in the upper-cased line are applied to the raw one, so this depends on
// uppercase_source keeping every byte in its place.
std::string Analysis::written(const std::string& name) {
  const LabelIndex& index = labels();
  if (auto it = index.places.find(name); it != index.places.end()) {
    for (const LabelPlace& p : it->second) {
      if (p.definition) return raw_line(p.line).substr(p.column, p.length);
    }
  }
  return name;
}

Position Analysis::position_of(std::int64_t line, std::size_t column) const {
  return doc_.position_of(editor_offset(doc_, text_, line, column));
}

Range Analysis::range_of(std::int64_t line, std::size_t from, std::size_t to) const {
  return Range{position_of(line, from), position_of(line, to)};
}

AssemblerPlace Analysis::place_of(Position p) const { return assembler_place(doc_, text_, doc_.offset_of(p)); }

}  // namespace z7::lsp
