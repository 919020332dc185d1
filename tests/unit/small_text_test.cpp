// SmallText, the text of the short record fields: texts on both sides of the 15
// characters it keeps in place, copies and moves between the two forms, assignment from a
// part of itself, and comparison with every kind of text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/small_text.hpp"

namespace z7 {
namespace {

// Texts of every length around the boundary, with bytes that must survive: NUL-free but
// with 0x80..0xFF and the separators.
std::vector<std::string> sample_texts() {
  std::vector<std::string> texts;
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 14, 15, 16, 17, 23, 24, 40, 300}) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t.push_back(static_cast<char>("A\xE1 ,\t9\xFFz"[i % 8]));
    texts.push_back(t);
  }
  return texts;
}

TEST(SmallText, HoldsEveryLengthWhole) {
  for (const std::string& s : sample_texts()) {
    SCOPED_TRACE(s.size());
    const SmallText t(s);
    EXPECT_EQ(t.size(), s.size());
    EXPECT_EQ(t.empty(), s.empty());
    EXPECT_EQ(t.view(), s);
    EXPECT_EQ(std::string(t.c_str()), s);  // NUL-terminated
    EXPECT_EQ(t.c_str()[s.size()], '\0');
    EXPECT_EQ(t.str(), s);
  }
}

TEST(SmallText, CopiesMovesAndAssignmentsBetweenForms) {
  const std::vector<std::string> texts = sample_texts();
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      SCOPED_TRACE(std::to_string(a.size()) + " over " + std::to_string(b.size()));
      SmallText x(a);
      SmallText y(b);
      // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy constructor is under test
      SmallText copy(x);
      EXPECT_EQ(copy.view(), a);
      y = x;  // copy assignment over either form
      EXPECT_EQ(y.view(), a);
      EXPECT_EQ(x.view(), a);
      SmallText z(b);
      z = std::move(y);
      EXPECT_EQ(z.view(), a);
      // NOLINTNEXTLINE(bugprone-use-after-move): a text moved from is left empty
      EXPECT_TRUE(y.empty());
      SmallText moved(std::move(z));
      EXPECT_EQ(moved.view(), a);
      SmallText w(b);
      w = std::string_view(a);
      EXPECT_EQ(w.view(), a);
      w = b;
      EXPECT_EQ(w.view(), b);
    }
  }
}

TEST(SmallText, AssignedFromAPartOfItself) {
  for (const std::string& s : sample_texts()) {
    if (s.size() < 2) continue;
    SCOPED_TRACE(s.size());
    SmallText t(s);
    t = t.view().substr(1);
    EXPECT_EQ(t.view(), s.substr(1));
    SmallText u(s);
    u = u.view().substr(0, u.size() - 1);
    EXPECT_EQ(u.view(), s.substr(0, s.size() - 1));
    SmallText v(s);
    const SmallText& same = v;
    v = same;
    EXPECT_EQ(v.view(), s);
  }
}

TEST(SmallText, ComparesWithEveryKindOfText) {
  const SmallText short_text("0012");
  const SmallText long_text("LABEL_LONGER_THAN_FIFTEEN");
  EXPECT_TRUE(short_text == "0012");
  EXPECT_TRUE(short_text == std::string("0012"));
  EXPECT_TRUE(short_text == std::string_view("0012"));
  EXPECT_TRUE(short_text == SmallText("0012"));
  EXPECT_FALSE(short_text == "0013");
  EXPECT_FALSE(short_text == "001");
  EXPECT_FALSE(short_text == "00120");
  EXPECT_TRUE(short_text != "0013");
  EXPECT_TRUE("0012" == short_text);
  EXPECT_TRUE(long_text == std::string("LABEL_LONGER_THAN_FIFTEEN"));
  EXPECT_FALSE(long_text == short_text);
  EXPECT_TRUE(SmallText(std::string(20, 'A')) == SmallText(std::string(20, 'A')));
  EXPECT_FALSE(SmallText(std::string(20, 'A')) == SmallText(std::string(21, 'A')));
}

TEST(SmallText, JoinsWithStringsLikeAString) {
  const SmallText address("000A");
  const SmallText code("2112");
  EXPECT_EQ(address + "\t" + code, "000A\t2112");
  EXPECT_EQ(std::string("@") + address, "@000A");
  EXPECT_EQ("#" + address + "H", "#000AH");
  EXPECT_EQ(address + code, "000A2112");
  std::string s = "x";
  s += address;
  EXPECT_EQ(s, "x000A");
  std::ostringstream out;
  out << code;
  EXPECT_EQ(out.str(), "2112");
}

}  // namespace
}  // namespace z7
