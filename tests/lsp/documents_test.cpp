// A document's lines and positions in UTF-16 code units, its incremental changes, and the
// way between the editor's text and the assembler's reading of it saved in Windows-1252.
#include "lsp/documents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using z7::lsp::AssemblerText;
using z7::lsp::Position;
using z7::lsp::Range;
using z7::lsp::TextDocument;

// "ação 😀 x": a, ç (2 bytes), ã (2 bytes), o, blank, the emoji (4 bytes, 2 code units), blank, x.
const std::string kAccents = "a\xC3\xA7\xC3\xA3o \xF0\x9F\x98\x80 x";

TEST(Documents, PositionsCountUtf16CodeUnits) {
  const TextDocument doc(kAccents + "\nR1");
  struct Case {
    Position at;
    std::size_t offset;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{0, 0}, 0}, {{0, 2}, 3}, {{0, 4}, 6}, {{0, 5}, 7},
      {{0, 6}, 7},    // inside the surrogate pair: the character's start
      {{0, 7}, 11}, {{0, 9}, 13},
      {{0, 99}, 13},  // past the line's end: its end
      {{1, 1}, 15}, {{5, 0}, 16},  // past the last line: the end of the text
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.line) + ":" + std::to_string(c.at.character));
    EXPECT_EQ(doc.offset_of(c.at), c.offset);
  }
  EXPECT_EQ(doc.position_of(11), (Position{0, 7}));
  EXPECT_EQ(doc.position_of(13), (Position{0, 9}));
  EXPECT_EQ(doc.clamped({0, 6}), (Position{0, 5}));
}

TEST(Documents, LinesEndAtLfCrLfAndALoneCr) {
  const TextDocument doc("a\nbb\r\nccc\rd\r");
  EXPECT_EQ(doc.line_count(), 5u);
  const std::vector<std::pair<std::size_t, std::size_t>> lines = {{0, 1}, {2, 4}, {6, 9}, {10, 11}, {12, 12}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc.line_start(i), lines[i].first);
    EXPECT_EQ(doc.line_end(i), lines[i].second);
  }
  // Between a CR and its LF is the end of the line.
  EXPECT_EQ(doc.position_of(5), (Position{1, 2}));
}

TEST(Documents, IncrementalChangesKeepTheLines) {
  struct Case {
    std::string before;
    Range range;
    std::string text;
    std::string after;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"ab\ncd", {{0, 1}, {0, 1}}, "X", "aXb\ncd"},
      {"ab\ncd", {{0, 1}, {1, 1}}, "", "ad"},
      {"ab\ncd", {{1, 0}, {0, 2}}, "-", "ab-cd"},                 // ends in either order
      {"a\rb", {{1, 0}, {1, 0}}, "\n", "a\r\nb"},                  // a lone CR becomes CR LF
      {"a\r\nb", {{0, 1}, {0, 1}}, "x", "ax\r\nb"},
      {kAccents, {{0, 5}, {0, 7}}, "!", "a\xC3\xA7\xC3\xA3o ! x"},  // the emoji replaced
      {"ab", {{7, 0}, {9, 9}}, "z", "abz"},                        // past the end: appended
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    TextDocument doc(c.before);
    doc.replace(c.range, c.text);
    EXPECT_EQ(doc.text(), c.after);
    const TextDocument fresh(c.after);
    ASSERT_EQ(doc.line_count(), fresh.line_count());
    for (std::size_t i = 0; i < doc.line_count(); ++i) EXPECT_EQ(doc.line_start(i), fresh.line_start(i));
  }
}

TEST(Documents, AssemblerTextIsWindows1252WithItsPlacesInTheEditor) {
  const TextDocument doc("A\xC3\xA7\xC3\xA3O: ; \xF0\x9F\x98\x80\xE2\x82\xAC\xE6\xBC\xA2\r\nB\rC\n\xE2\x82\xAC");
  const AssemblerText text = z7::lsp::assembler_text(doc.text());
  EXPECT_EQ(text.bytes, "A\xE7\xE3O: ; ?\x80?\r\nB\rC\n\x80");
  ASSERT_EQ(text.line_starts, (std::vector<std::size_t>{0, 22, 26}));
  // The emoji and the CJK character have no byte; the euro sign has one between them.
  ASSERT_EQ(text.unencodable.size(), 2u);
  EXPECT_EQ(text.unencodable[0].first, 0x1F600u);
  EXPECT_EQ(text.unencodable[0].count, 1u);
  EXPECT_EQ(text.unencodable[1].first, 0x6F22u);
  // Line 2 as the assembler reads it is "BC" (its lone CR dropped), over two editor lines.
  EXPECT_EQ(doc.position_of(z7::lsp::editor_offset(doc, text, 2, 1)), (Position{2, 0}));
  EXPECT_EQ(doc.position_of(z7::lsp::editor_offset(doc, text, 1, 9)), (Position{0, 10}));  // the euro sign
  const z7::lsp::AssemblerPlace place = z7::lsp::assembler_place(doc, text, doc.offset_of({2, 0}));
  EXPECT_EQ(place.line, 2);
  EXPECT_EQ(place.column, 1u);
  z7::lsp::ColumnWalker walk(doc, text, 2);
  EXPECT_EQ(walk.at(0), (Position{1, 0}));
  EXPECT_EQ(walk.at(1), (Position{2, 0}));
  EXPECT_EQ(walk.at(2), (Position{2, 1}));
}

}  // namespace
