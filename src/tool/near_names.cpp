// The index of declared names for "did you mean": by folded letters and by every text
// that deleting up to two bytes makes of a name. Reads the names; writes nothing.
#include "tool/near_names.hpp"

#include <algorithm>
#include <unordered_set>

namespace z7::tool {

namespace {

// Every text that deleting 0, 1 or 2 bytes makes of `name`, each once.
std::unordered_set<std::string> deletions(std::string_view name) {
  std::unordered_set<std::string> out;
  out.emplace(name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::string one(name);
    one.erase(i, 1);
    for (std::size_t j = i; j < one.size(); ++j) {
      std::string two = one;
      two.erase(j, 1);
      out.insert(std::move(two));
    }
    out.insert(std::move(one));
  }
  return out;
}

}  // namespace

std::string fold_letters(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
      out[i] = static_cast<char>(c - 0x20);
    }
  }
  return out;
}

std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > cap) return cap + 1;
  // Three rows of the table: two back (for a transposition), the last and this one.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], cap + 1);
}

void NearNames::add(std::string_view name) {
  const std::size_t id = names_.size();
  names_.emplace_back(name);
  by_letters_[fold_letters(name)].push_back(id);
  if (name.size() > kMaxEditedLength) return;
  for (const std::string& d : deletions(name)) by_deletions_[d].push_back(id);
}

std::vector<std::string> NearNames::nearest(std::string_view name, std::size_t limit) const {
  std::vector<std::pair<std::size_t, std::size_t>> found;  // rank, name id
  std::unordered_set<std::size_t> seen;
  if (auto it = by_letters_.find(fold_letters(name)); it != by_letters_.end()) {
    for (std::size_t id : it->second) {
      if (names_[id] != name && seen.insert(id).second) found.emplace_back(0, id);
    }
  }
  if (name.size() <= kMaxEditedLength) {
    for (const std::string& d : deletions(name)) {
      auto it = by_deletions_.find(d);
      if (it == by_deletions_.end()) continue;
      for (std::size_t id : it->second) {
        if (seen.count(id) != 0 || names_[id] == name) continue;
        std::size_t distance = edit_distance(name, names_[id], 2);
        if (distance > 2) continue;
        seen.insert(id);
        found.emplace_back(distance, id);
      }
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (std::size_t k = 0; k < found.size() && out.size() < limit; ++k) out.push_back(names_[found[k].second]);
  return out;
}

}  // namespace z7::tool
