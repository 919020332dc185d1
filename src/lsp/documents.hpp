// A document as the editor holds it: its text in UTF-8, its lines as the protocol counts
// them (ended by LF, CR LF or a lone CR), positions in UTF-16 code units within a line, and
// the changes of incremental sync. Beside it, the same text as the assembler reads it once
// saved in Windows-1252 (CR bytes dropped, a line per LF), with the way back from a byte of
// that text to the editor's position and forth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace z7::lsp {

struct Position {
  std::int64_t line = 0;
  std::int64_t character = 0;  // UTF-16 code units from the line's start
  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;
  bool operator==(const Range&) const = default;
};

// The text must be valid UTF-8 (every string the JSON reader gives is).
class TextDocument {
 public:
  TextDocument() { index_lines_from(0); }
  explicit TextDocument(std::string text) : text_(std::move(text)) { index_lines_from(0); }

  const std::string& text() const { return text_; }
  std::size_t line_count() const { return starts_.size(); }
  // The byte where line `line` begins, and where its text ends (before its line end).
  std::size_t line_start(std::size_t line) const;
  std::size_t line_end(std::size_t line) const;

  // The byte at `p`: a line past the last is the end of the text, a character past the
  // line's end its end, a character inside a surrogate pair the start of that character.
  std::size_t offset_of(Position p) const;
  Position position_of(std::size_t offset) const;
  // `p` moved to where offset_of puts it.
  Position clamped(Position p) const { return position_of(offset_of(p)); }

  void replace_all(std::string text);
  // Replaces the text of `range` (clamped; its ends in either order) by `with`.
  void replace(Range range, std::string_view with);

 private:
  void index_lines_from(std::size_t line);

  std::string text_;
  std::vector<std::size_t> starts_;  // the first byte of each line
};

// How many UTF-16 code units the UTF-8 text takes.
std::int64_t utf16_length(std::string_view utf8);

// The document as the assembler reads the same text saved in Windows-1252: one byte per
// character, '?' for a character that code page has no byte for; CR bytes are kept, as a
// file would keep them, and the assembler's reading drops them.
struct AssemblerText {
  std::string bytes;
  // Where each of the assembler's lines begins in the editor's text (lines end at LF).
  std::vector<std::size_t> line_starts;
  // The runs of characters without a Windows-1252 byte: where each begins and ends in
  // the editor's text, and its first character.
  struct Unencodable {
    std::size_t from = 0;
    std::size_t to = 0;
    std::uint32_t first = 0;
    std::size_t count = 0;
  };
  std::vector<Unencodable> unencodable;
};

AssemblerText assembler_text(std::string_view utf8);

// The editor's byte of byte `column` (from 0) of line `line` (from 1) of the assembler's
// reading: the CR bytes it dropped are counted back. A line past the last is the end.
std::size_t editor_offset(const TextDocument& doc, const AssemblerText& text, std::int64_t line, std::size_t column);
// The editor's positions of bytes of one assembler line, columns taken in increasing order
// in one walk over the line, however many are asked.
class ColumnWalker {
 public:
  ColumnWalker(const TextDocument& doc, const AssemblerText& text, std::int64_t line);
  Position at(std::size_t column);

 private:
  const std::string& text_;
  std::size_t offset_ = 0;
  std::size_t column_ = 0;
  Position position_;
};

// The other way: the assembler's line (from 1) and byte in it of the editor's byte.
struct AssemblerPlace {
  std::int64_t line = 1;
  std::size_t column = 0;
};
AssemblerPlace assembler_place(const TextDocument& doc, const AssemblerText& text, std::size_t offset);

}  // namespace z7::lsp
