// Records and lists: append order, first-match lookups through the index, the empty-name
// rule of add_symbol, and what add_line and copy_line put into a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.hpp"

namespace z7 {
namespace {

// Every field but the name and the word count keeps the default that InstrDef gives it. The word
// count is also what tells two records of the same name apart in the tests below.
InstrDef instr(std::string nome, std::int32_t palvras = 1) {
  InstrDef def;
  def.Nome = std::move(nome);
  def.Palvras = palvras;
  return def;
}

// An empty list answers with null pointers rather than failing, so callers test the result before
// they use it. The empty name gets no special treatment here and finds nothing either.
TEST(InstrList, EmptyListFindsNothing) {
  InstrList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.find_instr("LDL"), nullptr);
  EXPECT_EQ(list.find_instr(""), nullptr);
}

// The record is filled field by field and then read back through the list, so a field that
// add_instr dropped or crossed with another would show among those checked.
TEST(InstrList, KeepsAppendOrderAndFieldCopies) {
  InstrList list;
  InstrDef ldl;
  ldl.Nome = "LDL";
  ldl.Sim = "-";
  ldl.Reg = 1;
  ldl.Const = 1;
  ldl.Label = 1;
  ldl.Palvras = 1;
  ldl.Clock = 4;
  ldl.Cod1 = "2";
  ldl.Cod2 = "-1";
  ldl.Cod3 = "-8";
  ldl.Cod4 = "0";
  ldl.ord1 = "OP";
  ldl.ord2 = "RD";
  ldl.ord3 = "KH";
  ldl.ord4 = "KL";
  ldl.camp1 = "OP";
  ldl.camp2 = "RD";
  ldl.camp3 = "KH";
  ldl.camp4 = "KL";
  list.add_instr(ldl);
  list.add_instr(instr("JMPD"));
  list.add_instr(instr("ADD"));

  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Nome, "LDL");
  EXPECT_EQ(list[1].Nome, "JMPD");
  EXPECT_EQ(list[2].Nome, "ADD");
  EXPECT_EQ(list.first(), &list[0]);
  EXPECT_EQ(list.last(), &list[2]);

  // The pointer comparison matters as much as the fields: find_instr must hand out the list's own
  // record, not an equal copy of it.
  const InstrDef* found = list.find_instr("LDL");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &list[0]);
  EXPECT_EQ(found->Sim, "-");
  EXPECT_EQ(found->Clock, 4);
  EXPECT_EQ(found->Cod2, "-1");
  EXPECT_EQ(found->Cod3, "-8");
  EXPECT_EQ(found->ord4, "KL");
  EXPECT_EQ(found->camp3, "KH");

  // Walking the list with a range-for must visit the records in the same order as the positions
  // do, which is the order of the add_instr calls.
  std::string order;
  for (const InstrDef& d : list) order += d.Nome + " ";
  EXPECT_EQ(order, "LDL JMPD ADD ");
}

// A second record with a known name is stored but does not take over the lookup. The word counts 1
// and 2 show which one was found.
TEST(InstrList, SameMnemonicTwiceFindsTheFirst) {
  InstrList list;
  list.add_instr(instr("NOP", 1));
  list.add_instr(instr("NOP", 2));
  ASSERT_EQ(list.size(), 2u);
  const InstrDef* found = list.find_instr("NOP");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &list[0]);
  EXPECT_EQ(found->Palvras, 1);
}

// The near misses go both ways: a shorter name, a longer one, a trailing blank and the other case.
// None may match, so callers have to pass the token exactly as the set spells it.
TEST(InstrList, ComparisonIsExactAndCaseSensitive) {
  InstrList list;
  list.add_instr(instr("LDL"));
  list.add_instr(instr("jmpd"));
  EXPECT_EQ(list.find_instr("ldl"), nullptr);
  EXPECT_EQ(list.find_instr("LDL "), nullptr);
  EXPECT_EQ(list.find_instr("LD"), nullptr);
  EXPECT_EQ(list.find_instr("LDLX"), nullptr);
  EXPECT_EQ(list.find_instr("JMPD"), nullptr);
  EXPECT_NE(list.find_instr("jmpd"), nullptr);
}

// The second round adds all 2000 names again with negated counts, so I37 stands at positions 37
// and 2037, and the lookup must still give 37. The step of 37 samples 55 names spread over the
// list.
TEST(InstrList, ManyRecordsEachFoundAtItsFirstPosition) {
  InstrList list;
  for (int i = 0; i < 2000; ++i) list.add_instr(instr("I" + std::to_string(i), i));
  for (int i = 0; i < 2000; ++i) list.add_instr(instr("I" + std::to_string(i), -i));
  for (int i = 0; i < 2000; i += 37) {
    SCOPED_TRACE(i);
    const InstrDef* found = list.find_instr("I" + std::to_string(i));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &list[static_cast<std::size_t>(i)]);
  }
}

// Code may keep a pointer from find_instr while more instructions are added. If growth moved the
// records, the pointer would no longer equal a new lookup and reading its Nome would touch freed
// memory.
TEST(InstrList, RecordsStayPutWhileTheListGrows) {
  InstrList list;
  list.add_instr(instr("FIRST"));
  const InstrDef* first = list.find_instr("FIRST");
  for (int i = 0; i < 5000; ++i) list.add_instr(instr("X" + std::to_string(i)));
  EXPECT_EQ(list.find_instr("FIRST"), first);
  EXPECT_EQ(first->Nome, "FIRST");
}

// The name index has to be emptied with the records. After the reset, positions start again at 0,
// so JMPD must be found in the place LDL had.
TEST(InstrList, ResetEmptiesListAndIndex) {
  InstrList list;
  list.add_instr(instr("LDL"));
  list.reset_list();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.find_instr("LDL"), nullptr);
  list.add_instr(instr("JMPD"));
  EXPECT_EQ(list.find_instr("JMPD"), &list[0]);
}

// add_line takes no code, so a line starts with "0000" until one is assigned. The returned
// reference is the stored line itself, so a caller can go on filling it.
TEST(LineList, AddLineSetsCodeToFourZeros) {
  LineList list;
  SourceLine& added = list.add_line("LDL R1,#5", 3, "0002");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(&added, &list[0]);
  EXPECT_EQ(list[0].text(), "LDL R1,#5");
  EXPECT_EQ(list[0].line_number, 3);
  EXPECT_EQ(list[0].address, "0002");
  EXPECT_EQ(list[0].code, "0000");
}

// The line number is stored as it was passed, not counted from the position: the third line keeps
// number 7.
TEST(LineList, KeepsAppendOrder) {
  LineList list;
  list.add_line("A", 1, "0");
  list.add_line("B", 2, "1");
  list.add_line("C", 7, "2");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.first()->text(), "A");
  EXPECT_EQ(list.last()->text(), "C");
  std::string order;
  for (const SourceLine& l : list) order += l.text() + std::to_string(l.line_number);
  EXPECT_EQ(order, "A1B2C7");
}

// The code is changed after add_line so that it differs from the initial "0000". copy_line must
// carry the current value over, not build a new line from text, number and address alone.
TEST(LineList, CopyLineKeepsEveryFieldAndLeavesTheOriginal) {
  LineList all_lines;
  LineList code_lines;
  all_lines.add_line("JMPD #FFEH", 4, "0001");
  all_lines[0].code = "3FFE";
  SourceLine& copy = code_lines.copy_line(all_lines[0]);
  ASSERT_EQ(code_lines.size(), 1u);
  EXPECT_EQ(copy.text(), "JMPD #FFEH");
  EXPECT_EQ(copy.line_number, 4);
  EXPECT_EQ(copy.address, "0001");
  EXPECT_EQ(copy.code, "3FFE");
  // A copy, not a shared record.
  copy.code = "1111";
  copy.set_text("CHANGED", LineShape());
  EXPECT_EQ(all_lines.size(), 1u);
  EXPECT_EQ(all_lines[0].code, "3FFE");
  EXPECT_EQ(all_lines[0].text(), "JMPD #FFEH");
}

// set_text writes the text and the shape together, from any text or from a part of the
// line's own text, in place (up to 15 characters) or on the heap.
TEST(SourceLine, SetTextTakesAnyPartOfItsOwnText) {
  const LineShape shape = LineShape::empty_line().as_normal();
  // The range is an offset and a length in characters. With from 6 and length 11, "X: DB
  // #1,#2,#3,#4,#5" gives "#1,#2,#3,#4": a text of 20 characters shrinks to one short enough to be
  // kept in place.
  struct Case {
    std::string text;
    std::size_t from, length;
  };
  const std::vector<Case> cases = {
      {"LDL R1,#5", 0, 9},                 // the whole text: left as it stands
      {" LDL R1,#5", 1, 9},                // a label dropped: the tail moves down
      {"LDL R1,#5", 0, 3},                 // a head
      {"X: DB #1,#2,#3,#4,#5", 1, 19},     // heap to the heap
      {"X: DB #1,#2,#3,#4,#5", 6, 11},     // heap to in place
      {"A_LONG_LABEL: LDL R1,#5", 0, 23},  // the whole text on the heap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.from) + "/" + std::to_string(c.length));
    SourceLine line(c.text, LineShape(), 7, "0003");
    // The view passed in points into the very text that set_text replaces, so the old characters
    // must be read before they are overwritten or released. The expected text is cut from c.text,
    // which the call cannot disturb.
    line.set_text(line.text().view().substr(c.from, c.length), shape);
    EXPECT_EQ(line.text(), c.text.substr(c.from, c.length));
    EXPECT_EQ(line.shape().bits(), shape.bits());
    EXPECT_EQ(line.line_number, 7);
    EXPECT_EQ(line.address, "0003");
    // This text comes from outside the line, and the default shape must replace the earlier one,
    // which makes the shape unknown again.
    line.set_text("NOP", LineShape());
    EXPECT_EQ(line.text(), "NOP");
    EXPECT_FALSE(line.shape().known());
  }
}

// The argument refers to a record of the list that is growing, so it has to stay readable during
// each append. One line and 100 copies make 101.
TEST(LineList, CopyLineFromTheSameList) {
  LineList list;
  list.add_line("A", 1, "0000");
  list[0].code = "ABCD";
  for (int i = 0; i < 100; ++i) list.copy_line(list[0]);
  ASSERT_EQ(list.size(), 101u);
  EXPECT_EQ(list.last()->text(), "A");
  EXPECT_EQ(list.last()->code, "ABCD");
}

TEST(SymbolList, EmptyListFindsNothing) {
  SymbolList list;
  EXPECT_EQ(list.find_symbol("LOOP"), nullptr);
  EXPECT_EQ(list.find_symbol(""), nullptr);
  EXPECT_EQ(list.find_symbol_at("0000"), nullptr);
  EXPECT_EQ(list.last(), nullptr);
}

// Addresses are compared as text, not as numbers: "2" does not find the symbol at "0002". Names
// are case-sensitive, as mnemonics are.
TEST(SymbolList, NamedSymbolsAreAppendedInOrder) {
  SymbolList list;
  list.add_symbol("START", "0000", "0000");
  list.add_symbol("BUF", "0002", "0012");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "START");
  EXPECT_EQ(list[1].name, "BUF");
  EXPECT_EQ(list[1].address, "0002");
  EXPECT_EQ(list[1].value, "0012");
  EXPECT_EQ(list.find_symbol("BUF"), &list[1]);
  EXPECT_EQ(list.find_symbol_at("0000"), &list[0]);
  EXPECT_EQ(list.find_symbol("buf"), nullptr);
  EXPECT_EQ(list.find_symbol_at("2"), nullptr);
}

// An empty name means a value for an address. BUF already stands at 0002, so its value goes from
// 0012 to 0034, its name stays, and the returned reference is the existing record.
TEST(SymbolList, EmptyNameAtALabelsAddressReplacesItsValue) {
  SymbolList list;
  list.add_symbol("BUF", "0002", "0012");
  Symbol& updated = list.add_symbol("", "0002", "0034");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(&updated, &list[0]);
  EXPECT_EQ(list[0].name, "BUF");
  EXPECT_EQ(list[0].address, "0002");
  EXPECT_EQ(list[0].value, "0034");
}

TEST(SymbolList, EmptyNameAtANewAddressAppendsAMemoryWord) {
  SymbolList list;
  list.add_symbol("BUF", "0002", "0012");
  list.add_symbol("", "0003", "0034");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(list[1].address, "0003");
  EXPECT_EQ(list[1].value, "0034");
  EXPECT_EQ(list.last(), &list[1]);
  // A memory word at an address is found by address like a label.
  EXPECT_EQ(list.find_symbol_at("0003"), &list[1]);
  // The memory word's empty name is found like any other name.
  EXPECT_EQ(list.find_symbol(""), &list[1]);
}

// The update also applies when the record at the address has no name itself, so writing one memory
// word twice leaves one record with the later value.
TEST(SymbolList, EmptyNameUpdatesAnEarlierMemoryWord) {
  SymbolList list;
  list.add_symbol("", "0005", "0001");
  list.add_symbol("", "0005", "0002");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, "0002");
}

// Both labels share address 0004. Only A, the first, takes 00FF; B keeps 0000.
TEST(SymbolList, EmptyNameUpdatesOnlyTheFirstSymbolAtTheAddress) {
  SymbolList list;
  list.add_symbol("A", "0004", "0000");
  list.add_symbol("B", "0004", "0000");
  list.add_symbol("", "0004", "00FF");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].value, "00FF");
  EXPECT_EQ(list[1].value, "0000");
  // The update appends nothing, so the last record is still the last label.
  EXPECT_EQ(list.last(), &list[1]);
}

// Only an empty name replaces. A repeated name adds a record, and add_symbol does not refuse it,
// so a caller that wants unique names has to look first. The second LOOP can still be reached by
// its address.
TEST(SymbolList, ANameThatExistsIsAppendedAgainAndTheFirstIsFound) {
  SymbolList list;
  list.add_symbol("LOOP", "0001", "0000");
  list.add_symbol("LOOP", "0007", "0000");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.find_symbol("LOOP"), &list[0]);
  EXPECT_EQ(list.find_symbol("LOOP")->address, "0001");
  EXPECT_EQ(list.find_symbol_at("0007"), &list[1]);
}

TEST(SymbolList, ReindexFollowsAddressesRewrittenInPlace) {
  SymbolList list;
  list.add_symbol("A", "10", "0000");
  list.add_symbol("B", "11", "0000");
  list.add_symbol("C", "10", "0000");
  list[0].address = "000A";
  list[1].address = "000B";
  list[2].address = "000A";
  // Assigning to the address field does not go through the list, so the address index is rebuilt
  // here from the current fields. The old key "10" disappears, and of the two records now at
  // "000A" the earlier one wins, as it would after appends in that order.
  list.reindex_addresses();
  EXPECT_EQ(list.find_symbol_at("10"), nullptr);
  EXPECT_EQ(list.find_symbol_at("000A"), &list[0]);
  EXPECT_EQ(list.find_symbol_at("000B"), &list[1]);
  // The empty-name rule must follow the rebuilt index: it finds A at 000A and sets its value, so
  // the size stays 3 and C, at the same address, is untouched.
  list.add_symbol("", "000A", "1234");
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].value, "1234");
  EXPECT_EQ(list[2].value, "0000");
}

TEST(SymbolList, ResetEmptiesListAndIndexes) {
  SymbolList list;
  list.add_symbol("A", "0000", "0000");
  list.reset_list();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.find_symbol("A"), nullptr);
  EXPECT_EQ(list.find_symbol_at("0000"), nullptr);
  // If the address index still remembered A at 0000, this would count as an update. An appended
  // record with an empty name shows that the index was cleared too.
  list.add_symbol("", "0000", "0001");
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "");
}

}  // namespace
}  // namespace z7
