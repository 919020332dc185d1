// Semantic tokens: every word of the source in the class pass 1 gives it (the core's
// token classes, the same the page colours and the grammars of editors/ follow), relative
// to the one before as the protocol encodes them, in UTF-16 code units. Reads an analysis;
// writes SemanticTokens.
#include <array>
#include <string>

#include "lsp/features.hpp"

namespace z7::lsp {

namespace {

// The legend: the protocol's standard types each class is shown as.
constexpr std::array<std::string_view, 6> kTypes = {"keyword", "variable", "number", "function", "macro", "comment"};
constexpr std::array<std::string_view, 1> kModifiers = {"declaration"};

struct Shown {
  int type = -1;
  int modifiers = 0;
};

Shown shown_as(TokenClass cls) {
  switch (cls) {
    case TC_INSTRUCTION: return {0, 0};
    case TC_REGISTER: return {1, 0};
    case TC_CONSTANT: return {2, 0};
    case TC_LABEL_DEF: return {3, 1};
    case TC_NAME: return {3, 0};
    case TC_DIRECTIVE:
    case TC_ORG:
    case TC_DB: return {4, 0};
    case TC_COMMENT: return {5, 0};
    default: return {};
  }
}

}  // namespace

void write_semantic_legend(tool::JsonWriter& w) {
  w.begin_object().key("tokenTypes").begin_array();
  for (std::string_view t : kTypes) w.string(t);
  w.end_array().key("tokenModifiers").begin_array();
  for (std::string_view m : kModifiers) w.string(m);
  w.end_array().end_object();
}

std::string semantic_tokens(Analysis& a, const Range* range) {
  if (!a.readable()) return "null";
  tool::JsonWriter w;
  w.begin_object().key("data").begin_array();
  Position last;
  const std::size_t n = a.line_count();
  for (std::size_t i = 0; i < n; ++i) {
    const auto line = static_cast<std::int64_t>(i + 1);
    const std::vector<tool::SourceToken> tokens = a.tokens(line);
    if (tokens.empty()) continue;
    ColumnWalker walk(a.doc(), a.text(), line);
    for (const tool::SourceToken& t : tokens) {
      const Shown s = shown_as(t.cls);
      const Position start = walk.at(t.offset);
      const Position end = walk.at(t.offset + t.text.size());
      // A word that a lone CR parts is on two lines of the editor's: it is left out.
      if (s.type < 0 || start.line != end.line || end.character == start.character) continue;
      if (range != nullptr && (start.line < range->start.line || start.line > range->end.line)) continue;
      const std::int64_t delta_line = start.line - last.line;
      const std::int64_t delta_start = delta_line == 0 ? start.character - last.character : start.character;
      w.integer(delta_line).integer(delta_start).integer(end.character - start.character);
      w.integer(s.type).integer(s.modifiers);
      last = start;
    }
  }
  return w.end_array().end_object().take();
}

}  // namespace z7::lsp
