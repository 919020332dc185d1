// The command line: output names derived from the source name (its last four characters
// dropped, the directory part kept), the listing and debug switches, and the banner.
// Reads the argument vector; writes the run's names and flags; prints usage or banner.
#include <array>

#include "entry/driver.hpp"

namespace z7 {

namespace {

const std::string& slot(int argc, const std::vector<std::string>& argv, int i) {
  static const std::string kEmpty;
  return i < argc && static_cast<std::size_t>(i) < argv.size() ? argv[static_cast<std::size_t>(i)] : kEmpty;
}

// The block letters of Z7ARI, 5 x 5 each; a row of the word puts one blank column
// between neighbouring glyphs (5 x 5 + 4 = 29 columns).
constexpr std::array<std::array<const char*, 5>, 5> kGlyphs{{
    {{"#####", "   # ", "  #  ", " #   ", "#####"}},  // Z
    {{"#####", "    #", "   # ", "  #  ", "  #  "}},  // 7
    {{" ### ", "#   #", "#####", "#   #", "#   #"}},  // A
    {{"#### ", "#   #", "#### ", "#  # ", "#   #"}},  // R
    {{"#####", "  #  ", "  #  ", "  #  ", "#####"}},  // I
}};

constexpr const char* kCredit = "Montador dirigido por tabela";

}  // namespace

void write_banner(TextOut& console) {
  const std::string border(43, '#');
  const std::string blank = "##" + std::string(39, ' ') + "##";
  console << border << "\n" << blank << "\n";
  for (std::size_t row = 0; row < 5; ++row) {
    std::string text;
    for (std::size_t g = 0; g < kGlyphs.size(); ++g) {
      if (g != 0) text += ' ';
      text += kGlyphs[g][row];
    }
    console << "##     " << text << "     ##\n";
  }
  std::string credit(kCredit);
  std::size_t left = (39 - credit.size()) / 2;
  console << blank << "\n";
  console << "##" << std::string(left, ' ') << credit << std::string(39 - left - credit.size(), ' ') << "##\n";
  console << "##     Compilado em 08/12/2000 as 9h     ##\n";
  console << blank << "\n" << border << "\n";
}

bool debug_switch_given(int argc, const std::vector<std::string>& argv) {
  return (argc == 3 && slot(argc, argv, 1) == "-D") || (argc == 4 && slot(argc, argv, 2) == "-D");
}

int parse_arguments(int argc, const std::vector<std::string>& argv, RunOptions& options, TextOut& console) {
  if (argc <= 2) {
    console << "DIGITE (NOME.ASM) [{-l}{-L}]\n\n\n";
    return 0;
  }
  // The run flags first, which take no memory: a run whose memory runs out while the
  // names are made still reports in the form of its mode.
  const std::string& first = slot(argc, argv, 1);
  if (first == "-L" || first == "-l") options.list_mode = 1;
  if (debug_switch_given(argc, argv)) options.debug_mode = 1;
  const std::string& source = slot(argc, argv, 0);
  std::string base = source.size() > 4 ? source.substr(0, source.size() - 4) : std::string();
  options.description_name = slot(argc, argv, 3);
  options.hex_name = base + ".hex";
  if (options.list_mode == 1) options.listing_name = base + ".txt";
  if (options.debug_mode == 1) options.symbol_name = base + ".sym";
  if (options.debug_mode == 0) write_banner(console);
  return 1;
}

}  // namespace z7
