// The declared names nearest to a name that is not declared: the same letters in another
// case (Windows-1252 and UTF-8 accented letters too, which the source's upper-casing
// leaves alone), or one or two edits away, found through an index of the texts that
// deleting one byte makes of each name, so that a search does not read every name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace z7::tool {

class NearNames {
 public:
  void add(std::string_view name);
  // Up to `limit` names, nearest first (same letters, then one edit, then two), each once.
  std::vector<std::string> nearest(std::string_view name, std::size_t limit = 3) const;

  // Names longer than this are matched by their letters only: the deletions of a name
  // grow with the square of its length.
  static constexpr std::size_t kMaxEditedLength = 24;
  // How many names of one deletion's list a search compares.
  static constexpr std::size_t kMaxReadPerDeletion = 8;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_letters_;  // folded name -> names
  // The hash of a name or of a deletion of one byte of it -> the last of its entries;
  // each entry is a name and the entry before it under the same hash.
  std::unordered_map<std::uint64_t, std::size_t> by_deletion_;
  std::vector<std::pair<std::size_t, std::size_t>> entries_;  // name id, previous entry + 1 (0: none)
};

// The name with its letters folded to upper case: "a".."z", the Windows-1252 letters from
// 0xE0 (but 0xF7 and 0xFF) and the UTF-8 letters U+00E0.. (0xC3 0xA0..0xBE but 0xB7).
std::string fold_letters(std::string_view name);

// Edit distance with transpositions of neighbours, or `cap` + 1 when greater than `cap`.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap);

}  // namespace z7::tool
