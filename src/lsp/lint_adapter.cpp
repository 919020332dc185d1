// lint's spans and fixes as the editor's ranges and edits: a column of lint counts the
// characters of the line as read, which become the bytes of the assembler's line and then
// the document's UTF-16 position (Analysis::range_of). Reads a finding and the analysis;
// writes ranges and edits.
#include "lsp/lint_adapter.hpp"

#include <algorithm>
#include <string_view>

#include "tool/charset.hpp"

namespace z7::lsp {

namespace {

// The byte of `line` where lint's column `column` (from 1) stands.
std::size_t byte_of(std::string_view line, std::int32_t column) {
  return tool::bytes_before(line, static_cast<std::size_t>(column < 1 ? 0 : column - 1));
}

}  // namespace

Range finding_range(Analysis& a, const tool::Finding& f) {
  if (!f.echo) return Range{Position{0, 0}, Position{0, 0}};
  const std::size_t from = byte_of(f.source_line, f.column);
  return a.range_of(f.line, from, std::max(from, byte_of(f.source_line, f.end_column)));
}

std::vector<TextEdit> help_edits(Analysis& a, const tool::Finding& f, const tool::Help& help) {
  std::vector<TextEdit> edits;
  edits.reserve(help.fixes.size());
  for (const tool::Fix& fix : help.fixes) {
    const std::string& line = f.echo && fix.line == f.line ? f.source_line : a.raw_line(fix.line);
    std::size_t from = byte_of(line, fix.column);
    std::size_t to = std::max(from, byte_of(line, fix.end_column));
    std::string_view text = fix.text;
    // Only what changes: the bytes both sides share at their ends stay.
    while (from < to && !text.empty() && line[from] == text.front()) {
      ++from;
      text.remove_prefix(1);
    }
    while (to > from && !text.empty() && line[to - 1] == text.back()) {
      --to;
      text.remove_suffix(1);
    }
    edits.push_back(TextEdit{a.range_of(fix.line, from, to), std::string(text)});
  }
  return edits;
}

}  // namespace z7::lsp
