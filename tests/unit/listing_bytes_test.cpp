// The listing as bytes: each row gathered in one piece (on the stack, or in a string when
// it is longer than the stack buffer) and the file written through the buffered writer,
// which hands its bytes on in pieces of 64 KiB, must give the rows field by field with
// every line end as CR LF.
#include <gtest/gtest.h>

#include <string>

#include "core/numbers.hpp"
#include "diag/errors.hpp"
#include "output/writers.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using ListingBytes = z7test::TempDirTest;

TEST_F(ListingBytes, RowsOfEveryLengthOverManyFlushes) {
  LineList code_lines;
  SymbolList symbols;
  std::string expected;
  // Rows from a few bytes to past the stack buffer; about 1 MB in all.
  for (int i = 0; i < 6000; ++i) {
    const std::string text = "L" + std::to_string(i) + ": NOP ;" + std::string(static_cast<std::size_t>(i % 300), 'x');
    const std::string address = hex_text(i, 4);
    code_lines.add_line(text, i + 1, address);
    expected.append(address).append("\t0000\t").append(text).append("\r\n");
  }
  symbols.add_symbol("", "FFFF", "ABCD");
  expected += "FFFF\tABCD\t\r\n";
  TextOut console;
  Reporter rep(console);
  write_listing("P.txt", code_lines, symbols, rep);
  ASSERT_FALSE(rep.failed());
  EXPECT_EQ(z7test::read_bytes("P.txt"), expected);
}

}  // namespace
}  // namespace z7
