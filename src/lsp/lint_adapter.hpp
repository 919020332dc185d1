// lint's findings in the editor's positions: the range of a finding's span and the edit of
// each of its fixes, both given by lint in the columns of the line as read (from 1), here
// as UTF-16 ranges of the document. The words of an ajuda are never read.
#pragma once

#include <string>
#include <vector>

#include "lsp/analysis.hpp"
#include "lsp/protocol.hpp"
#include "tool/findings.hpp"

namespace z7::lsp {

// The characters [f.column, f.end_column) of the finding's line (a finding about no source
// line stands at the document's start).
Range finding_range(Analysis& a, const tool::Finding& f);

// An edit of the document: `range` becomes `text`.
struct TextEdit {
  Range range;
  std::string text;
};

// The edits of one ajuda's fixes, each only the characters that change (what the fix
// leaves as it was, a character that Windows-1252 has no byte for among them, stays the
// editor's); none when the ajuda names no fix.
std::vector<TextEdit> help_edits(Analysis& a, const tool::Finding& f, const tool::Help& help);

}  // namespace z7::lsp
