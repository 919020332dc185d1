// Writes the listing: one "address TAB code TAB text" line per code line, then one
// "address TAB value TAB name" line per symbol whose address lies above the address of
// the last code line (every symbol when there is no code), in list order. Error: open failure.
#include "core/numbers.hpp"
#include "output/writers.hpp"

namespace z7 {

void write_listing(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list,
                   Reporter& rep) {
  rep.progress("\tMONTANDO ARQUIVO .TXT ...");
  FilePtr file = rep.open(name, "w");
  if (!file) return;
  OutputFile listing(std::move(file));
  TextOut& out = listing.out();
  for (const SourceLine& line : code_lines) {
    out << line.address << "\t" << line.code << "\t" << line.text << "\n";
  }
  // The bound is the last line in list order, not the highest address.
  const SourceLine* last = code_lines.last();
  std::int64_t bound = last != nullptr ? hex_value(last->address) : -1;
  for (const Symbol& s : symbol_list) {
    if (hex_value(s.address) > bound) out << s.address << "\t" << s.value << "\t" << s.name << "\n";
  }
  listing.close();
}

}  // namespace z7
