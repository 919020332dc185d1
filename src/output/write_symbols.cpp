// Writes the symbol file of a debug-mode run: address, code and text of every code line
// on lines of their own, "FIMINST", then address, value and name of every symbol, and
// "FIMMEM" with no line end after it. Errors: open failure, write failure.
#include "output/writers.hpp"

namespace z7 {

void write_symbols(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list, Reporter& rep) {
  FilePtr file = rep.open(name, "w");
  if (!file) return;
  OutputFile symbols(std::move(file));
  TextOut& out = symbols.out();
  for (const SourceLine& line : code_lines) {
    out << line.address << "\n" << line.code << "\n" << line.text() << "\n";
  }
  out << "FIMINST";
  for (const Symbol& s : symbol_list) {
    out << "\n" << s.address << "\n" << s.value << "\n" << s.name;
  }
  out << "\nFIMMEM";
  close_output(symbols, name, rep);
}

}  // namespace z7
