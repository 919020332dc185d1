// lint's findings as the language server needs them: each with the span of the word it
// stands at and its fixes, each fix a span of the finding's line and the text to write
// there, labelled with the words of its ajuda. Until lint's findings carry their spans and
// fixes themselves, they are found here again from the finding, its line and its ajuda;
// this file is the one place that changes when they do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "tool/lint.hpp"

namespace z7::lsp {

// The characters [column, end_column) of line `line`, counted as lint counts its columns
// (from 1), become `text`.
struct LintFix {
  std::int32_t line = 1;
  std::int32_t column = 1;
  std::int32_t end_column = 1;
  std::string text;
  std::string label;
};

struct LintSpan {
  std::int32_t end_column = 1;  // where the finding's word ends, as lint counts columns
  std::vector<LintFix> fixes;
};

// The span and fixes of `finding`, found against the description's instructions.
LintSpan lint_span(const tool::LintFinding& finding, const InstrList& instructions);

}  // namespace z7::lsp
