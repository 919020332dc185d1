// TextOut's two line ends: CR LF for every "\n" (the assembler's outputs), or "\n" kept as
// it is; the same bytes collected in memory and written to a file through the 64 KiB
// buffer, whatever the pieces the text is written in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/textio.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

struct Case {
  std::vector<std::string> pieces;
  std::string crlf;
  std::string lf;
};

const std::vector<Case> kCases = {
    {{"a\nb"}, "a\r\nb", "a\nb"},
    {{"\n\n"}, "\r\n\r\n", "\n\n"},
    {{"ERRO:", " X", "\n", "\r\n"}, "ERRO: X\r\n\r\r\n", "ERRO: X\n\r\n"},
    {{"", "sem fim"}, "sem fim", "sem fim"},
    {{std::string(70000, 'x') + "\n", "y\n"}, std::string(70000, 'x') + "\r\ny\r\n", std::string(70000, 'x') + "\ny\n"},
};

TEST(TextOut, InMemoryEachLineEnd) {
  for (const Case& c : kCases) {
    TextOut crlf;
    TextOut lf(LineEnd::Lf);
    for (const std::string& p : c.pieces) {
      crlf << p;
      lf << p;
    }
    EXPECT_EQ(crlf.captured(), c.crlf);
    EXPECT_EQ(lf.captured(), c.lf);
  }
}

class TextOutFile : public z7test::TempDirTest {};

TEST_F(TextOutFile, AFileGetsTheBytesOfMemory) {
  for (const Case& c : kCases) {
    for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf}) {
      {
        OutputFile file(open_binary("out.txt", "w"), end);
        for (const std::string& p : c.pieces) file.out() << p;
        file.close();
      }
      EXPECT_EQ(z7test::read_bytes("out.txt"), end == LineEnd::CrLf ? c.crlf : c.lf);
    }
  }
}

TEST(TextOut, PlatformLineEnd) {
#ifdef _WIN32
  EXPECT_EQ(kPlatformLineEnd, LineEnd::CrLf);
#else
  EXPECT_EQ(kPlatformLineEnd, LineEnd::Lf);
#endif
}

}  // namespace
}  // namespace z7
