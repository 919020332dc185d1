// The span and the fixes of a lint finding, read off the finding itself: its line as read,
// its column, and the ajuda lines lint wrote for it. A slip's fix is the slip that the
// ajuda names (slip_of, the rule lint itself applies); the other fixes are the mnemonic,
// the colon or the operand that an ajuda of lint names in so many words. Reads a finding
// and the description's instructions; writes spans in lint's columns.
#include "lsp/lint_adapter.hpp"

#include <optional>
#include <string_view>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "lsp/analysis.hpp"
#include "passes/passes.hpp"
#include "tool/charset.hpp"
#include "tool/lint_slips.hpp"

namespace z7::lsp {

namespace {

using tool::SourceToken;

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The word after `prefix` up to ":" in an ajuda "talvez RET: ...".
std::optional<std::string> named_after(std::string_view help, std::string_view prefix) {
  if (!starts_with(help, prefix)) return std::nullopt;
  help.remove_prefix(prefix.size());
  const std::size_t end = help.find_first_of(":,");
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  return std::string(help.substr(0, end));
}

}  // namespace

LintSpan lint_span(const tool::LintFinding& finding, const InstrList& instructions) {
  LintSpan span;
  span.end_column = finding.column;
  if (!finding.echo) return span;
  const std::string& raw = finding.source_line;
  std::string upper = raw;
  uppercase_source(upper);
  const std::vector<SourceToken> tokens = line_tokens(upper, instructions);
  const std::size_t at = tool::bytes_before(raw, static_cast<std::size_t>(finding.column - 1));
  const auto column = [&raw](std::size_t byte) {
    return static_cast<std::int32_t>(tool::characters_before(raw, byte)) + 1;
  };
  const SourceToken* here = nullptr;
  const SourceToken* mnemonic = nullptr;
  for (const SourceToken& t : tokens) {
    if (t.offset <= at && at < t.offset + t.text.size()) here = &t;
    if (t.cls == TC_INSTRUCTION && mnemonic == nullptr) mnemonic = &t;
  }
  if (here != nullptr) {
    span.end_column = column(here->cls == TC_COMMENT ? raw.size() : here->offset + here->text.size());
  }
  const auto fix = [&](std::size_t from, std::size_t to, std::string text, const std::string& label) {
    span.fixes.push_back(LintFix{finding.line, column(from), column(to), std::move(text), label});
  };
  for (const std::string& help : finding.help) {
    bool done = false;
    for (std::size_t i = 0; i < tokens.size() && !done; ++i) {
      std::optional<tool::Slip> slip = tool::slip_of(tokens, i, raw);
      if (slip && slip->help == help) {
        fix(slip->from, slip->to, slip->replacement, help);
        done = true;
      }
    }
    if (done) continue;
    if (std::optional<std::string> name = named_after(help, "talvez "); name && here != nullptr) {
      fix(here->offset, here->offset + here->text.size(), *name, help);
    } else if (std::optional<std::string> near = named_after(help, "ou talvez "); near && mnemonic != nullptr) {
      fix(mnemonic->offset, mnemonic->offset + mnemonic->text.size(), *near, help);
    } else if (starts_with(help, "um rotulo termina em dois pontos: ") && here != nullptr) {
      const std::size_t end = here->offset + here->text.size();
      fix(here->offset, end, raw.substr(here->offset, here->text.size()) + std::string(1, kLabelDefEnd), help);
    } else if (starts_with(help, "escreva as duas com o mesmo operando: ") && here != nullptr) {
      const std::size_t comma = help.rfind(", ");
      if (comma != std::string::npos) {
        fix(here->offset, here->offset + here->text.size(), help.substr(comma + 2), help);
      }
    }
  }
  return span;
}

}  // namespace z7::lsp
