// Writes the listing: one "address TAB code TAB text" line per code line, then one
// "address TAB value TAB name" line per symbol whose address lies above the address of
// the last code line (every symbol when there is no code), in list order. Errors: open failure, write failure.
#include <cstring>

#include "core/numbers.hpp"
#include "output/writers.hpp"

namespace z7 {

void write_listing(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list, Reporter& rep) {
  rep.progress("\tMONTANDO ARQUIVO .TXT ...");
  FilePtr file = rep.open(name, "w");
  if (!file) return;
  OutputFile listing(std::move(file));
  TextOut& out = listing.out();
  // One write per line: the fields are gathered first, on the stack when they fit.
  std::string long_row;
  for (const SourceLine& line : code_lines) {
    const std::string_view fields[3] = {line.address.view(), line.code.view(), line.text().view()};
    char row[128];
    if (fields[0].size() + fields[1].size() + fields[2].size() + 3 <= sizeof row) {
      std::size_t n = 0;
      for (std::string_view field : fields) {
        std::memcpy(row + n, field.data(), field.size());
        n += field.size();
        row[n++] = '\t';
      }
      row[n - 1] = '\n';
      out << std::string_view(row, n);
    } else {
      long_row.assign(fields[0]).append("\t").append(fields[1]).append("\t").append(fields[2]).append("\n");
      out << long_row;
    }
  }
  // The bound is the last line in list order, not the highest address.
  const SourceLine* last = code_lines.last();
  std::int64_t bound = last != nullptr ? hex_value(last->address) : -1;
  for (const Symbol& s : symbol_list) {
    if (hex_value(s.address) > bound) out << s.address << "\t" << s.value << "\t" << s.name << "\n";
  }
  close_output(listing, name, rep);
}

}  // namespace z7
