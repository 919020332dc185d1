// The words of a run's presets: the value rule shared by t7tool run's options and the
// exercise files, and the labels of an assembly that memory presets are written from.
// Reads the symbol list of an assembly; writes nothing.
#include "sim/preset.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <unordered_map>

#include "core/numbers.hpp"
#include "core/text.hpp"

namespace z7::sim {

std::optional<std::uint16_t> parse_word(std::string_view text) {
  if (text.size() >= 2 && (text.back() == 'H' || text.back() == 'h')) {
    std::uint32_t v = 0;
    for (char c : text.substr(0, text.size() - 1)) {
      const int d = hex_digit_value(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(d);
      if (v > 0xFFFF) return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
  }
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || text.empty() || text[0] == '+' || v < -32768 || v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v & 0xFFFF);
}

std::string_view data_label(std::string_view text) {
  std::size_t pos = 0;
  std::string_view token = next_token(text, pos);
  if (token.empty() || token.back() != ':') return {};
  return token.substr(0, token.size() - 1);
}

bool names_address(std::string_view target) { return !target.empty() && target[0] >= '0' && target[0] <= '9'; }

namespace {

// Orders the entries by their 16-bit address, stably, in linear time and without
// recursion (the library's sorts would recurse): two passes of a counting sort, a byte a
// pass.
template <typename Entry, typename AddressOf>
void sort_by_address(std::vector<Entry>& entries, AddressOf address_of) {
  std::vector<Entry> sorted(entries.size());
  for (const int shift : {0, 8}) {
    std::array<std::size_t, 257> start{};
    for (const Entry& e : entries) ++start[((address_of(e) >> shift) & 0xFF) + 1];
    for (std::size_t b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (Entry& e : entries) sorted[start[(address_of(e) >> shift) & 0xFF]++] = std::move(e);
    entries.swap(sorted);
  }
}

}  // namespace

std::vector<DataWord> data_words(const Assembly& assembly) {
  // The DB lines by label, and by address, so that a further word finds the line it
  // belongs to: the last one that starts at or before it.
  std::unordered_map<std::string_view, std::int32_t> line_of_label;
  std::vector<std::pair<std::uint16_t, std::int32_t>> starts;
  for (const SourceLine& l : assembly.data_lines) {
    if (std::string_view name = data_label(l.text().view()); !name.empty()) line_of_label.emplace(name, l.line_number);
    starts.emplace_back(static_cast<std::uint16_t>(hex_value(l.address.view())), l.line_number);
  }
  sort_by_address(starts, [](const auto& entry) { return entry.first; });
  std::vector<DataWord> out;
  for (const Symbol& s : assembly.symbol_list) {
    const std::string_view name = s.name.view();
    const auto label = line_of_label.find(name);
    if (!name.empty() && label == line_of_label.end()) continue;
    DataWord w;
    w.address = static_cast<std::uint16_t>(hex_value(s.address.view()));
    w.word = static_cast<std::uint16_t>(hex_value(s.value.view()));
    w.label = name;
    if (!name.empty()) {
      w.line = label->second;
    } else {
      auto after = std::upper_bound(starts.begin(), starts.end(), w.address,
                                    [](std::uint16_t a, const auto& entry) { return a < entry.first; });
      if (after != starts.begin()) w.line = std::prev(after)->second;
    }
    out.push_back(w);
  }
  return out;
}

ProgramLabels::ProgramLabels(const Assembly& assembly) {
  // The DB words, as load() takes them.
  for (const DataWord& w : data_words(assembly)) data_.push_back(w.address);
  for (const Symbol& s : assembly.symbol_list) {
    if (!is_hex_text(s.address.view()) || s.address.view().empty() || s.name.view().empty()) continue;
    const auto address = static_cast<std::uint16_t>(hex_value(s.address.view()));
    if (by_name_.emplace(std::string(s.name.view()), address).second) by_address_.emplace_back(address, s.name.view());
  }
  sort_by_address(data_, [](std::uint16_t a) { return a; });
  sort_by_address(by_address_, [](const auto& entry) { return entry.first; });
}

std::optional<std::uint16_t> ProgramLabels::address(std::string_view label) const {
  std::string name(label);
  uppercase_source(name);
  const auto it = by_name_.find(name);
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

std::string ProgramLabels::overrun(std::uint16_t address, std::size_t count) const {
  const auto after = std::upper_bound(by_address_.begin(), by_address_.end(), address,
                                      [](std::uint16_t a, const auto& entry) { return a < entry.first; });
  if (after == by_address_.end() || after->first - std::size_t{address} >= count) return "";
  return after->second;
}

std::string ProgramLabels::data_name(std::uint16_t address) const {
  if (!std::binary_search(data_.begin(), data_.end(), address)) return "";
  auto after = std::upper_bound(by_address_.begin(), by_address_.end(), address,
                                [](std::uint16_t a, const auto& entry) { return a < entry.first; });
  if (after == by_address_.begin()) return "";
  --after;
  const std::size_t offset = address - std::size_t{after->first};
  return after->second + (offset == 0 ? "" : "+" + std::to_string(offset));
}

}  // namespace z7::sim
