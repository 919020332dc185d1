// Pairs of submissions whose instructions match, as hints for the teacher's review: each
// source's code lines normalised (registers, labels, the spelling of constants, case,
// comments and blank lines made alike), the hashes of every run of kLinesPerGram lines,
// and of those the fingerprints that winnowing keeps (the least hash of each window of
// kWindow runs). An index of fingerprints gives the pairs that share any, so that the
// work grows with the class and not with its square; a fingerprint that more than
// kCommonHolders submissions hold, or that the code every student was given holds, does
// not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.hpp"

namespace z7::grade {

inline constexpr std::size_t kLinesPerGram = 4;
inline constexpr std::size_t kWindow = 4;
inline constexpr std::size_t kCommonHolders = 10;
// Pairs under this score are not listed; the text lists kListedPairs at most, and says
// how many it leaves out.
inline constexpr int kListedScore = 25;
inline constexpr std::size_t kListedPairs = 50;
// The matching lines a pair shows, at most.
inline constexpr std::size_t kShownLines = 20;

// Two lines that match, one of each source, as written (without comment).
struct SimilarLine {
  std::int32_t line_a = 0;
  std::int32_t line_b = 0;
  std::string text_a;
  std::string text_b;
};

struct SimilarPair {
  std::size_t a = 0;  // indexes of the sources, a < b
  std::size_t b = 0;
  int score = 0;  // 0..100: the share of the pair's fingerprints held by both
  std::vector<SimilarLine> lines;
};

// The code lines of a source as they are compared: one text a line that holds an
// instruction or DB, with its source line; labels, directives and comments dropped.
struct NormalLine {
  std::string text;
  std::int32_t line = 0;
};
std::vector<NormalLine> normal_lines(std::string_view source, const InstrList& instructions);

// The pairs that score kListedScore or more, highest first (then by a, then b). An empty source (a submission without
// one) matches nothing; `base` is the code every student was given ("" for none).
std::vector<SimilarPair> similar_pairs(const InstrList& instructions, const std::vector<std::string_view>& sources,
                                       std::string_view base);

// The pairs as text (with what a pair means and does not) and as a JSON array; `names`
// are the sources' students.
std::string similar_text(const std::vector<std::string>& names, const std::vector<SimilarPair>& pairs);
std::string similar_json(const std::vector<std::string>& names, const std::vector<SimilarPair>& pairs);

}  // namespace z7::grade
