// What the language server knows of one version of a source: its text as the assembler
// reads it saved in Windows-1252, the description it is read with, lint's findings, and,
// when a request needs them, the lines and their tokens as pass 1 classifies them, the
// passes' assembly (addresses, code words, symbols) and the labels with where each is
// defined and used. Reads a document and a description; nothing is written to disk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "isa/description_scan.hpp"
#include "lsp/documents.hpp"
#include "passes/passes.hpp"
#include "tool/lint.hpp"
#include "tool/lint_slips.hpp"

namespace z7::lsp {

// A description as the server read it.
struct Description {
  std::string path;  // UTF-8
  std::string uri;
  std::string name;  // its file name as lint's notes give it (Windows-1252 bytes)
  std::string text;  // its bytes
  DescriptionScan scan;
  // Why it does not load ("" when it does): it holds no "$INST" line.
  std::string problem;
};

// Where a label stands in the assembler's reading: line (from 1), the byte of its name
// (after a "#", before a ":") and the name's length.
struct LabelPlace {
  std::int64_t line = 1;
  std::size_t column = 0;
  std::size_t length = 0;
  bool definition = false;
};

struct LabelIndex {
  // By name (upper case, as the assembler reads it): its definitions and uses in line order.
  std::unordered_map<std::string, std::vector<LabelPlace>> places;
  std::vector<std::string> defined;  // the names with a definition, in the order of the first
};

// The tokens of a line as pass 1 reads them (`upper`, the line upper-cased), each with its
// class and the class before it; a comment takes the rest of the line.
std::vector<tool::SourceToken> line_tokens(std::string_view upper, const InstrList& instructions);

// The block the description's walk gave instruction `def`, or null.
const ScannedInstruction* scanned_of(const Description& d, const InstrDef& def);

class Analysis {
 public:
  // Sources larger than this are not linted: one diagnostic says so.
  static constexpr std::size_t kMaxLinted = std::size_t{4} << 20;

  // `problem` says why there is no description ("" when `description` is given).
  Analysis(const TextDocument& doc, std::shared_ptr<const Description> description, std::string problem);

  const TextDocument& doc() const { return doc_; }
  bool too_large() const { return too_large_; }
  const AssemblerText& text() const { return text_; }
  const Description* description() const { return description_.get(); }
  const std::string& problem() const { return problem_; }
  const std::vector<tool::Finding>& findings() const { return findings_; }
  // Whether features that read the source's words can answer: a description that loads
  // and a source within the size that is linted.
  bool readable() const { return description_ != nullptr && description_->problem.empty() && !too_large_; }

  // The assembler's lines as read (CR bytes dropped, a line's text cut at a NUL) and
  // upper-cased; the tokens of line `line` (from 1), views into the upper-cased line.
  std::size_t line_count();
  const std::string& raw_line(std::int64_t line);
  std::vector<tool::SourceToken> tokens(std::int64_t line);
  // The token of `line` whose bytes hold `column` (or end at it), if any.
  std::optional<tool::SourceToken> token_at(std::int64_t line, std::size_t column);

  // The passes run on the text, recording every error and going on.
  Assembly& assembly();
  const LabelIndex& labels();
  // The label `name` (upper case) as its first definition writes it, or `name` itself.
  std::string written(const std::string& name);

  // The editor's range of bytes [from, to) of an assembler line.
  Range range_of(std::int64_t line, std::size_t from, std::size_t to) const;
  Position position_of(std::int64_t line, std::size_t column) const;
  AssemblerPlace place_of(Position p) const;

 private:
  void read_lines();

  const TextDocument& doc_;
  std::shared_ptr<const Description> description_;
  std::string problem_;
  bool too_large_ = false;
  AssemblerText text_;
  std::vector<tool::Finding> findings_;
  bool lines_read_ = false;
  std::vector<std::string> raw_;
  std::vector<std::string> upper_;
  std::optional<Assembly> assembly_;
  std::optional<LabelIndex> labels_;
};

}  // namespace z7::lsp
