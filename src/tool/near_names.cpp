// The index of declared names for "did you mean": by folded letters and by every text
// that deleting one byte makes of a name. Reads the names; writes nothing.
#include "tool/near_names.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace z7::tool {

namespace {

std::uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The hashes of every text that deleting at most `most` bytes makes of `name` (the name
// itself included), each once, in increasing order: the index is looked up by hash, so
// texts that share a hash are one lookup anyway. The texts are made in two buffers that a
// short name fits without allocating.
std::vector<std::uint64_t> deletion_hashes(std::string_view name, int most) {
  std::vector<std::uint64_t> out;
  out.reserve(1 + name.size() + (most > 1 ? name.size() * name.size() / 2 : 0));
  out.push_back(text_hash(name));
  std::string one;
  std::string two;
  for (std::size_t i = 0; i < name.size(); ++i) {
    one.assign(name).erase(i, 1);
    out.push_back(text_hash(one));
    for (std::size_t j = i; most > 1 && j < one.size(); ++j) {
      two.assign(one).erase(j, 1);
      out.push_back(text_hash(two));
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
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
  // Three rows of the table: two back (for a transposition), the last and this one; on
  // the stack for the short names a search compares.
  constexpr std::size_t kShort = 32;
  std::array<std::size_t, kShort> rows[3];
  std::vector<std::size_t> heap;
  std::size_t* before = rows[0].data();
  std::size_t* last = rows[1].data();
  std::size_t* row = rows[2].data();
  if (b.size() + 1 > kShort) {
    heap.assign(3 * (b.size() + 1), 0);
    before = heap.data();
    last = before + b.size() + 1;
    row = last + b.size() + 1;
  }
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
  // The name and its deletions of one byte; a search deletes up to two bytes of its own
  // name, which finds every name one substitution, transposition or insertion away, and
  // two away when the name it looks for has at most one byte more than the one it has.
  for (std::uint64_t h : deletion_hashes(name, 1)) {
    std::size_t& last = by_deletion_[h];
    entries_.emplace_back(id, last);
    last = entries_.size();
  }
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
    for (std::uint64_t h : deletion_hashes(name, 2)) {
      auto it = by_deletion_.find(h);
      if (it == by_deletion_.end()) continue;
      // Many names alike share their deletions: a search reads a bounded part of each
      // list, so that it stays within a constant whatever the number of names.
      std::size_t read = 0;
      for (std::size_t e = it->second; e != 0 && read < kMaxReadPerDeletion; e = entries_[e - 1].second, ++read) {
        const std::size_t id = entries_[e - 1].first;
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
