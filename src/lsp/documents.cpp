// The lines of a document and its positions in UTF-16 code units, its incremental changes,
// and its reading by the assembler once saved in Windows-1252 with the way between the two.
// Reads and writes UTF-8 text; every walk is over one line, or once over the text.
#include "lsp/documents.hpp"

#include <algorithm>

#include "tool/charset.hpp"

namespace z7::lsp {

namespace {

// The length of the UTF-8 sequence that `lead` begins (the text is valid UTF-8).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

std::uint32_t code_point(std::string_view s, std::size_t i, std::size_t n) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k])); };
  switch (n) {
    case 1: return b(0);
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
}

}  // namespace

std::int64_t utf16_length(std::string_view utf8) {
  std::int64_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

// Keeps the starts of lines 0 to `line`, which the text before them fixes, and finds the others.
void TextDocument::index_lines_from(std::size_t line) {
  starts_.resize(line + 1);
  if (line == 0) starts_[0] = 0;
  std::size_t i = starts_[line];
  const std::size_t n = text_.size();
  while (i < n) {
    const char c = text_[i];
    if (c == '\n' || c == '\r') {
      i += c == '\r' && i + 1 < n && text_[i + 1] == '\n' ? 2 : 1;
      starts_.push_back(i);
    } else {
      ++i;
    }
  }
}

std::size_t TextDocument::line_start(std::size_t line) const {
  return line < starts_.size() ? starts_[line] : text_.size();
}

std::size_t TextDocument::line_end(std::size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();
  std::size_t end = starts_[line + 1];
  if (end > starts_[line] && text_[end - 1] == '\n') --end;
  if (end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::size_t TextDocument::offset_of(Position p) const {
  if (p.line < 0) return 0;
  if (static_cast<std::uint64_t>(p.line) >= starts_.size()) return text_.size();
  const auto line = static_cast<std::size_t>(p.line);
  std::size_t i = starts_[line];
  const std::size_t end = line_end(line);
  std::int64_t units = 0;
  while (i < end && units < p.character) {
    const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(text_[i])), end - i);
    const std::int64_t u = n == 4 ? 2 : 1;
    if (units + u > p.character) break;  // inside a surrogate pair
    units += u;
    i += n;
  }
  return i;
}

Position TextDocument::position_of(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::size_t>(it - starts_.begin()) - 1;
  const std::size_t from = starts_[line];
  // An offset between a CR and its LF stands at the end of the line.
  const std::size_t to = std::min(offset, line_end(line));
  return Position{static_cast<std::int64_t>(line), utf16_length(std::string_view(text_).substr(from, to - from))};
}

void TextDocument::replace_all(std::string text) {
  text_ = std::move(text);
  starts_.clear();
  index_lines_from(0);
}

void TextDocument::replace(Range range, std::string_view with) {
  std::size_t from = offset_of(range.start);
  std::size_t to = offset_of(range.end);
  if (to < from) std::swap(from, to);
  // An edit may join a CR to an LF after it, or part them: the line before is read again.
  const auto line = static_cast<std::size_t>(position_of(from).line);
  text_.replace(from, to - from, with);
  index_lines_from(line == 0 ? 0 : line - 1);
}

AssemblerText assembler_text(std::string_view utf8) {
  AssemblerText out;
  out.bytes.reserve(utf8.size());
  out.line_starts.push_back(0);
  for (std::size_t i = 0; i < utf8.size();) {
    // Most of a source is ASCII, which is its own byte: a run of it goes in at once.
    std::size_t run = i;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80 && utf8[run] != '\n') ++run;
    if (run > i) {
      out.bytes.append(utf8.substr(i, run - i));
      i = run;
      continue;
    }
    const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::uint32_t cp = code_point(utf8, i, n);
    const int byte = tool::windows1252_byte(cp);
    if (byte < 0) {
      if (!out.unencodable.empty() && out.unencodable.back().to == i) {
        out.unencodable.back().to = i + n;
        ++out.unencodable.back().count;
      } else {
        out.unencodable.push_back({i, i + n, cp, 1});
      }
    }
    out.bytes += byte < 0 ? '?' : static_cast<char>(byte);
    i += n;
    if (cp == '\n') out.line_starts.push_back(i);
  }
  return out;
}

std::size_t editor_offset(const TextDocument& doc, const AssemblerText& text, std::int64_t line, std::size_t column) {
  const std::string& s = doc.text();
  if (line < 1 || static_cast<std::uint64_t>(line) > text.line_starts.size()) return s.size();
  std::size_t i = text.line_starts[static_cast<std::size_t>(line - 1)];
  std::size_t counted = 0;
  while (i < s.size() && s[i] != '\n') {
    if (s[i] != '\r') {
      if (counted == column) break;
      ++counted;
    }
    i += std::min(sequence_length(static_cast<unsigned char>(s[i])), s.size() - i);
  }
  return i;
}

ColumnWalker::ColumnWalker(const TextDocument& doc, const AssemblerText& text, std::int64_t line) : text_(doc.text()) {
  offset_ = line >= 1 && static_cast<std::uint64_t>(line) <= text.line_starts.size()
                ? text.line_starts[static_cast<std::size_t>(line - 1)]
                : text_.size();
  position_ = doc.position_of(offset_);
}

Position ColumnWalker::at(std::size_t column) {
  const std::string& s = text_;
  while (offset_ < s.size() && s[offset_] != '\n') {
    if (s[offset_] == '\r') {
      // A lone CR ends a line of the editor's; the one of a CR LF does not.
      if (offset_ + 1 < s.size() && s[offset_ + 1] != '\n') {
        ++position_.line;
        position_.character = 0;
      }
      ++offset_;
      continue;
    }
    if (column_ == column) break;
    const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(s[offset_])), s.size() - offset_);
    position_.character += n == 4 ? 2 : 1;
    offset_ += n;
    ++column_;
  }
  return position_;
}

AssemblerPlace assembler_place(const TextDocument& doc, const AssemblerText& text, std::size_t offset) {
  const std::string& s = doc.text();
  offset = std::min(offset, s.size());
  const auto it = std::upper_bound(text.line_starts.begin(), text.line_starts.end(), offset);
  const auto index = static_cast<std::size_t>(it - text.line_starts.begin()) - 1;
  AssemblerPlace place;
  place.line = static_cast<std::int64_t>(index) + 1;
  for (std::size_t i = text.line_starts[index]; i < offset;) {
    if (s[i] != '\r') ++place.column;
    i += std::min(sequence_length(static_cast<unsigned char>(s[i])), s.size() - i);
  }
  return place;
}

}  // namespace z7::lsp
