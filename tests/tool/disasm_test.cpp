// The disassembler: how words decode (output order, shared fields, negatives, jumps, data
// words, unreachable mnemonics, the comment after a long text), and the round trip assemble,
// disassemble, assemble: every example, 1,000 generated programs, every word of the bundled
// set, generated sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/numbers.hpp"
#include "entry/driver.hpp"
#include "generated_sets.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "tool/assemble_text.hpp"
#include "tool/disasm.hpp"
#include "tool/read_hex.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

using t7test::Dice;
using t7test::random_instruction_set;

using z7test::read_bytes;
using z7test::write_bytes;

HexImage image_of(const std::vector<std::uint16_t>& words) {
  HexImage image;
  for (std::size_t k = 0; k < words.size(); ++k) {
    image.bytes[2 * k] = static_cast<std::uint8_t>(words[k] >> 8);
    image.bytes[2 * k + 1] = static_cast<std::uint8_t>(words[k] & 0xFF);
    image.given[2 * k] = image.given[2 * k + 1] = true;
  }
  return image;
}

InstrList load(const std::string& text) {
  InstrList list;
  load_instruction_set_text(list, text);
  return list;
}

TEST(Disassemble, DecodesEachWordWithTheFirstTemplateThatGivesIt) {
  InstrList isa = load(
      "$INST\n"
      "LDL - 1 1 1 1 2 2 -1 -8 0 OP RD KH KL OP RD KH KL\n$ENDFLAGS\n"
      "ST - 2 0 0 1 3 5 -1 -1 1 OP RS RA F OP RA RS F\n$ENDFLAGS\n"
      "JMPD - 0 1 1 1 3 6 -12 0 0 OP D1 D2 D3 OP D1 D2 D3\n$ENDFLAGS\n"
      "MIX - 0 1 0 1 1 7 -8 0 -4 OP A B C OP A B C\n$ENDFLAGS\n"
      "TWICE - 1 0 0 1 1 9 -1 0 0 OP R B C OP R R C\n$ENDFLAGS\n"
      "add - 0 0 0 1 1 8 0 0 0 OP A B C OP A B C\n$ENDFLAGS\n"
      "LDL - 0 0 0 1 1 2 1 1 1 OP A B C OP A B C\n$ENDFLAGS\n"
      "NAMEOFTWENTYTHREELETTER - 0 0 0 1 1 A 0 0 0 OP A B C OP A B C\n$ENDFLAGS\n"
      "NAMEOFTWENTYFOURLETTERSX - 0 0 0 1 1 B 0 0 0 OP A B C OP A B C\n$ENDFLAGS\n"
      "NAMEOFTWENTYFIVELETTERSXY - 0 0 0 1 1 C 0 0 0 OP A B C OP A B C\n$ENDFLAGS\n"
      "$ENDINST\n");
  HexImage image = image_of({
      0x2112,  // LDL: register digit 2, constant digits 3-4
      0x5731,  // ST writes its second register first
      0x6FFE,  // a jump back to itself - 1
      0x6002,  // a jump forward
      0x7FBB,  // one constant in the -8 and the -4 field: -5 fits both
      0x7123,  // the two fields disagree: no instruction gives it
      0x9330,  // the register digit written twice
      0x8000,  // only the lower-case mnemonic, which a source never reaches
      0x2111,  // the second LDL is never used: this is the first one's word
      0xA000,  // an instruction text of 31 characters, 32 and 33: a space before the comment
      0xB000,
      0xC000,
      0x0000,
      0x0000,
  });
  EXPECT_EQ(disassemble(isa, image),
            "        LDL R1,#12H             ; 0000  2112\n"
            "        ST R3,R7                ; 0001  5731\n"
            "        JMPD #FFEH              ; 0002  6FFE  destino 0001\n"
            "        JMPD #002H              ; 0003  6002  destino 0006\n"
            "        MIX #FFFFFFFBH          ; 0004  7FBB\n"
            "                                ; 0005  7123  dado\n"
            "        TWICE R3                ; 0006  9330\n"
            "                                ; 0007  8000  dado\n"
            "        LDL R1,#11H             ; 0008  2111\n"
            "        NAMEOFTWENTYTHREELETTER ; 0009  A000\n"
            "        NAMEOFTWENTYFOURLETTERSX ; 000A  B000\n"
            "        NAMEOFTWENTYFIVELETTERSXY ; 000B  C000\n"
            "                                ; 000C-000D  0000\n");
}

// A field reads as negative from a top digit of 8 up: a jump's displacement 7FF goes
// forward and 800 back, and a constant that fills a -8 and a -4 field shows F above a low
// digit of 8 as -8, while F above 7 fits neither reading and the word is data.
TEST(Disassemble, TopDigitSevenIsPositiveAndEightNegative) {
  InstrList isa = load(
      "$INST\n"
      "JMPD - 0 1 1 1 3 6 -12 0 0 OP D1 D2 D3 OP D1 D2 D3\n$ENDFLAGS\n"
      "MIX - 0 1 0 1 1 7 -8 0 -4 OP A B C OP A B C\n$ENDFLAGS\n"
      "$ENDINST\n");
  struct Case {
    std::uint16_t word;
    const char* line;  // at address 0010
  };
  // clang-format off
  const std::vector<Case> cases = {
      {0x67FF, "        JMPD #7FFH              ; 0010  67FF  destino 0810\n"},
      {0x6800, "        JMPD #800H              ; 0010  6800  destino F811\n"},
      {0x7077, "        MIX #07H                ; 0010  7077\n"},
      {0x7088, "        MIX #08H                ; 0010  7088\n"},
      {0x7F77, "                                ; 0010  7F77  dado\n"},
      {0x7F88, "        MIX #FFFFFFF8H          ; 0010  7F88\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(hex_text(c.word, 4));
    std::vector<std::uint16_t> words(0x11, 0x0FFF);
    words[0x10] = c.word;
    const std::string text = disassemble(isa, image_of(words));
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), c.line);
  }
}

TEST(Disassemble, ZeroWordsAtTheEndFoldIntoOneLine) {
  InstrList isa = load(t7test::bundled_isa());
  EXPECT_EQ(disassemble(isa, image_of(std::vector<std::uint16_t>(128, 0))),
            std::string(32, ' ') + "; 0000-007F  0000\n");
  EXPECT_EQ(disassemble(isa, image_of({0x0FFF})),
            std::string(8, ' ') + "HLT" + std::string(21, ' ') + "; 0000  0FFF\n");
  EXPECT_EQ(disassemble(isa, image_of({})), "");
}

// Every code word survives the round trip with the bundled set, whose raw word WORD
// gives the words that no other instruction gives.
TEST(Disassemble, EveryWordOfTheBundledSetAssemblesBack) {
  InstrList isa = load(t7test::bundled_isa());
  for (std::uint32_t first = 0; first <= 0xFFFF; first += kImageWords) {
    std::vector<std::uint16_t> words;
    for (std::uint32_t w = first; w < first + kImageWords; ++w) words.push_back(static_cast<std::uint16_t>(w));
    std::string text = disassemble(isa, image_of(words));
    Assembly again;
    const std::optional<Finding> error = assemble_text(isa, text, again);
    ASSERT_FALSE(error) << error->message;
    ASSERT_EQ(again.code_lines.size(), kImageWords) << "from word " << first;
    for (std::size_t k = 0; k < kImageWords; ++k) {
      ASSERT_EQ(again.code_lines[k].code, hex_text(words[k], 4)) << again.code_lines[k].text();
    }
  }
}

class RoundTrip : public z7test::TempDirTest {
 protected:
  // Assembles NAME.asm with z7ari's driver in this directory: NAME.hex, or what the run
  // printed when it failed.
  static bool assemble(const std::string& name, std::string& hex) {
    TextOut console;
    RunOutcome outcome = assemble_to(4, {name + ".asm", "", "", "set.isa"}, console);
    hex = outcome == RunOutcome::Success ? read_bytes(name + ".hex").value_or("") : console.captured();
    return outcome == RunOutcome::Success;
  }

  // assemble, disassemble, assemble again: the same HEX image.
  static void expect_round_trip(const std::string& source, const std::string& isa_text, const InstrList& isa) {
    write_bytes("set.isa", isa_text);
    write_bytes("prog.asm", source);
    std::string hex;
    ASSERT_TRUE(assemble("prog", hex)) << hex << "source:\n" << source;
    std::string back = disassemble(isa, read_hex(hex));
    write_bytes("back.asm", back);
    std::string again;
    ASSERT_TRUE(assemble("back", again)) << again << "disassembly:\n" << back;
    ASSERT_EQ(again, hex) << "source:\n" << source << "\ndisassembly:\n" << back;
  }
};

// Through the two programs, as a user runs them.
TEST_F(RoundTrip, EveryExampleProgram) {
  write_bytes("z7.isa", t7test::bundled_isa());
  for (const char* name : {"tabela", "maximo", "multiplica"}) {
    SCOPED_TRACE(name);
    write_bytes(std::string(name) + ".asm", read_bytes(t7test::project_file("examples/") + name + ".asm").value_or(""));
    ASSERT_EQ(t7test::run_z7ari({std::string(name) + ".asm", "", "", "z7.isa"}).status, 0);
    t7test::ProgramRun dis = t7test::run_t7tool({"disasm", "z7.isa", std::string(name) + ".hex"});
    ASSERT_EQ(dis.status, 0) << dis.err;
    write_bytes("back.asm", dis.out);
    ASSERT_EQ(t7test::run_z7ari({"back.asm", "", "", "z7.isa"}).status, 0);
    EXPECT_EQ(read_bytes("back.hex"), read_bytes(std::string(name) + ".hex")) << dis.out;
  }
}

// A constant in one of the notations of the source, within the narrowest field it fills.
std::string random_constant(Dice& dice, const std::vector<int>& widths) {
  int narrowest = 4;
  for (int w : widths) narrowest = std::min(narrowest, w);
  std::int64_t lo = -(std::int64_t{1} << (4 * narrowest - 1));
  std::int64_t hi = (std::int64_t{1} << (4 * narrowest)) - 1;
  std::int64_t v = dice.one_in(6) ? dice.pick(std::vector<std::int64_t>{lo, hi, 0, -1}) : dice.in(lo, hi);
  switch (dice.in(0, 3)) {
    case 0: return "#" + std::to_string(v);
    case 1: return "#" + (v < 0 ? format_number(static_cast<std::int32_t>(v), 16) : to_hex(v)) + "H";
    case 2:
      if (v >= 0) {
        std::string bits;
        for (std::int64_t x = v; x > 0; x /= 2) bits.insert(bits.begin(), static_cast<char>('0' + x % 2));
        return "#" + (bits.empty() ? std::string("0") : bits) + "B";
      }
      return "#" + std::to_string(v);
    default: return "#" + std::to_string(v) + (dice.one_in(2) ? "" : " ");
  }
}

// A program over an instruction set: instructions with random operands, labels, jumps
// and byte loads through labels, data lines, comments, lower case, sometimes more code
// than the image holds.
std::string random_program(Dice& dice, const std::vector<CodeTemplate>& templates) {
  std::int64_t count = dice.in(1, dice.one_in(8) ? 150 : 60);
  std::vector<std::string> labels;
  std::vector<bool> labelled;
  for (std::int64_t i = 0; i < count; ++i) {
    labelled.push_back(dice.one_in(4));
    if (labelled.back()) labels.push_back("L" + std::to_string(i));
  }
  std::vector<std::string> data = {"COUNT", "TABLE", "PTR"};

  std::string text = "; gerado\n        .CODE\n";
  for (std::int64_t i = 0; i < count; ++i) {
    const CodeTemplate& t = dice.pick(templates);
    const std::string& nome = t.def->Nome;
    std::string line = labelled[static_cast<std::size_t>(i)] ? "L" + std::to_string(i) + ":" : "";
    line += "\t" + nome;
    char sep = ' ';
    for (std::int32_t k = 0; k < t.def->Reg; ++k, sep = ',')
      line += sep + std::string("R") + std::to_string(dice.in(0, 15));
    for (std::int32_t j = 0; j < t.def->Const; ++j, sep = ',') {
      std::string operand;
      bool has_field = static_cast<std::size_t>(j) < t.constant_fields.size();
      // One draw per statement, so that every compiler draws in the same order.
      if (t.def->Label != 0 && is_relative_jump(nome) && !labels.empty() && !dice.one_in(4)) {
        operand = dice.one_in(2) ? "#" : "";
        operand += dice.pick(labels);
      } else if (t.def->Label != 0 && (nome == "LDL" || nome == "LDH") && dice.one_in(3)) {
        operand = dice.one_in(2) ? "#" : "";
        operand += dice.pick(data);
      } else if (t.def->Label != 0 && nome == "WORD" && dice.one_in(3)) {
        operand = "#" + dice.pick(dice.one_in(2) ? data : labels.empty() ? data : labels);
      } else {
        operand = has_field ? random_constant(dice, t.constant_fields[static_cast<std::size_t>(j)]) : "#0";
      }
      line += sep + operand;
    }
    if (dice.one_in(5)) line += "   ; comentario";
    if (dice.one_in(10)) {
      for (char& c : line) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    text += line + "\n";
  }
  text += "        .ENDCODE\n";
  if (dice.one_in(2)) text += "        .ORG #" + to_hex(dice.in(0x100, 0x200)) + "H\n";
  text += "COUNT:  DB #" + std::to_string(dice.in(0, 9)) + "\nTABLE:  DB #10, #-2, #7FFFH\nPTR:    DB #TABLE\n";
  return text;
}

TEST_F(RoundTrip, GeneratedProgramsWithTheBundledSet) {
  const std::string isa_text = t7test::bundled_isa();
  InstrList isa = load(isa_text);
  std::vector<CodeTemplate> templates;
  for (const InstrDef& def : isa) templates.push_back(model_template(def));
  Dice dice(20001208);
  for (int n = 0; n < 1000; ++n) {
    SCOPED_TRACE("program " + std::to_string(n));
    expect_round_trip(random_program(dice, templates), isa_text, isa);
    if (HasFatalFailure()) return;
  }
}

TEST_F(RoundTrip, GeneratedInstructionSets) {
  Dice dice(7);
  for (int n = 0; n < 300; ++n) {
    std::string isa_text = random_instruction_set(dice);
    SCOPED_TRACE("set " + std::to_string(n) + ":\n" + isa_text);
    InstrList isa = load(isa_text);
    std::vector<CodeTemplate> templates;
    for (const InstrDef& def : isa) templates.push_back(model_template(def));
    expect_round_trip(random_program(dice, templates), isa_text, isa);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace z7::tool
