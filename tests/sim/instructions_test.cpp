// Every instruction of the bundled set through "t7tool run --json": a table of cases per
// instruction, each a small program that sets registers, runs the instruction and halts,
// with the registers, the flags at their edges (7FFF + 1, 0000 - 1, 8000 - 1, shifts by 0,
// 1 and 15) and what else the case names checked in the JSON object.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sim_support.hpp"
#include "tool/run.hpp"

namespace {

using simtest::json_flags;
using simtest::json_registers;
using simtest::json_value;
using z7test::write_bytes;

struct Case {
  std::string name{};
  std::vector<std::pair<int, std::uint16_t>> set{};   // registers given first
  std::string body{};                                 // the lines under test
  std::vector<std::pair<int, std::uint16_t>> regs{};  // registers at the end
  std::string flags{};                                // Z N C V at the end, "" unchecked
  std::string holds{};                                // text the JSON object holds, "" none
  std::string data{};                                 // lines of a .DATA section
  std::vector<std::string> args{};                    // more options of run
  std::string stop = "hlt";
};

// Sets the flags to Z=1 N=0 C=1 V=1 (8000 + 8000) before the line under test, so that a
// kept flag shows. R14 becomes 0.
const std::vector<std::pair<int, std::uint16_t>> kSetsCV = {{14, 0x8000}, {15, 0x8000}};
const std::string kSetCV = "        ADD R14, R15\n";

class Instructions : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    write_bytes("z7.isa", t7test::bundled_isa());
  }

  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<std::pair<int, std::uint16_t>> set = c.set;
      write_bytes("case.asm", simtest::program(set, c.body, c.data));
      std::vector<std::string> args = {"z7.isa", "case.asm", "--json"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const z7::tool::ToolRun r = simtest::run(args);
      ASSERT_EQ(r.err, "");
      EXPECT_EQ(json_value(r.out, "parou"), "\"" + c.stop + "\"") << r.out;
      EXPECT_EQ(r.status, z7::tool::run_status(c.stop));
      const std::vector<std::string> regs = json_registers(r.out);
      ASSERT_EQ(regs.size(), 16u) << r.out;
      for (const auto& [reg, word] : c.regs) {
        EXPECT_EQ(regs[static_cast<std::size_t>(reg)], z7::hex_text(word, 4)) << "R" << reg << " in " << r.out;
      }
      if (!c.flags.empty()) {
        EXPECT_EQ(json_flags(r.out), c.flags) << r.out;
      }
      if (!c.holds.empty()) {
        EXPECT_NE(r.out.find(c.holds), std::string::npos) << c.holds << " in " << r.out;
      }
    }
  }
};

// The case with C and V set (and Z) before its line, so that the flags it keeps show.
Case keeping_cv(Case c) {
  c.set.insert(c.set.end(), kSetsCV.begin(), kSetsCV.end());
  c.body = kSetCV + c.body;
  return c;
}

// R1 OP R2 on the two words.
Case two(const std::string& line, std::uint16_t a, std::uint16_t b, std::uint16_t result, const std::string& flags,
         bool kept_cv = false) {
  Case c;
  c.name = line + " " + z7::hex_text(a, 4) + ", " + z7::hex_text(b, 4);
  c.set = {{1, a}, {2, b}};
  c.body = "        " + line + " R1, R2\n";
  c.regs = {{1, result}, {2, b}};
  c.flags = flags;
  return kept_cv ? keeping_cv(c) : c;
}

TEST_F(Instructions, AddSubAndCmpSetEveryFlag) {
  check({
      two("ADD", 0x0001, 0x0002, 0x0003, "0000"),
      two("ADD", 0x7FFF, 0x0001, 0x8000, "0101"),
      two("ADD", 0xFFFF, 0x0001, 0x0000, "1010"),
      two("ADD", 0x8000, 0x8000, 0x0000, "1011"),
      two("ADD", 0x8000, 0xFFFF, 0x7FFF, "0011"),
      two("SUB", 0x0005, 0x0005, 0x0000, "1000"),
      two("SUB", 0x0000, 0x0001, 0xFFFF, "0110"),
      two("SUB", 0x8000, 0x0001, 0x7FFF, "0001"),
      two("SUB", 0x7FFF, 0xFFFF, 0x8000, "0111"),
      two("SUB", 0x0003, 0x0002, 0x0001, "0000"),
      // CMP keeps RD: the flags of RD - RS, C when RD < RS as unsigned words.
      two("CMP", 0x0000, 0x0001, 0x0000, "0110"),
      two("CMP", 0x8000, 0x0001, 0x8000, "0001"),
      two("CMP", 0x1234, 0x1234, 0x1234, "1000"),
      two("CMP", 0xFFFB, 0x0005, 0xFFFB, "0100"),
  });
}

TEST_F(Instructions, LogicSetsZAndNAndKeepsCAndV) {
  check({
      two("AND", 0xF0F0, 0x0FF0, 0x00F0, "0011", true),
      two("AND", 0xF0F0, 0x0F0F, 0x0000, "1011", true),
      two("AND", 0x8001, 0xC000, 0x8000, "0111", true),
      two("AND", 0x8001, 0xC000, 0x8000, "0100"),
      two("OR", 0x8000, 0x0001, 0x8001, "0111", true),
      two("OR", 0x0000, 0x0000, 0x0000, "1011", true),
      two("XOR", 0x5A5A, 0x5A5A, 0x0000, "1011", true),
      two("XOR", 0x00FF, 0xFF00, 0xFFFF, "0111", true),
  });
}

TEST_F(Instructions, MovAndTheByteLoadsKeepTheFlags) {
  std::vector<std::pair<int, std::uint16_t>> set = kSetsCV;
  set.emplace_back(1, 0x1234);
  set.emplace_back(2, 0xBEEF);
  check({
      {"MOV R1, R2", set, kSetCV + "        MOV R1, R2\n", {{1, 0xBEEF}, {2, 0xBEEF}}, "1011"},
      {"MOV R3, R3", {{3, 0x8000}}, "        MOV R3, R3\n", {{3, 0x8000}}, "0000"},
      {"LDL R1, #0ABH", set, kSetCV + "        LDL R1, #0ABH\n", {{1, 0x12AB}}, "1011"},
      {"LDH R1, #0ABH", set, kSetCV + "        LDH R1, #0ABH\n", {{1, 0xAB34}}, "1011"},
      {"LDL R1, #-1", {{1, 0x1234}}, "        LDL R1, #-1\n", {{1, 0x12FF}}, "0000"},
  });
}

Case one(const std::string& line, std::uint16_t a, std::uint16_t result, const std::string& flags,
         bool kept_cv = false) {
  Case c;
  c.name = line + " on " + z7::hex_text(a, 4);
  c.set = {{1, a}};
  c.body = "        " + line + "\n";
  if (kept_cv) {
    c.set.insert(c.set.end(), kSetsCV.begin(), kSetsCV.end());
    c.body = kSetCV + c.body;
  }
  c.regs = {{1, result}};
  c.flags = flags;
  return c;
}

TEST_F(Instructions, AddiAndSubiReadTheirFieldFromZeroToFifteen) {
  check({
      one("ADDI R1, #1", 0x7FFF, 0x8000, "0101"),
      one("ADDI R1, #1", 0xFFFF, 0x0000, "1010"),
      one("ADDI R1, #15", 0x0001, 0x0010, "0000"),
      // #-1 is the field's F: 15 is added, as the guide says.
      one("ADDI R1, #-1", 0x0001, 0x0010, "0000"),
      one("ADDI R1, #0", 0x0000, 0x0000, "1000", true),
      one("SUBI R1, #1", 0x0000, 0xFFFF, "0110"),
      one("SUBI R1, #1", 0x8000, 0x7FFF, "0001"),
      one("SUBI R1, #1", 0x0001, 0x0000, "1000"),
      one("SUBI R1, #-1", 0x0010, 0x0001, "0000"),
  });
}

TEST_F(Instructions, ShiftsSetCFromTheLastBitOutAndKeepV) {
  check({
      one("SHL R1, #1", 0x8001, 0x0002, "0010"),
      one("SHL R1, #1", 0x4000, 0x8000, "0100"),
      one("SHL R1, #15", 0x0003, 0x8000, "0110"),
      one("SHL R1, #15", 0x0004, 0x0000, "1000"),
      // By 0: the word and C stay, Z and N follow the word.
      one("SHL R1, #0", 0x0001, 0x0001, "0011", true),
      one("SHL R1, #1", 0x0001, 0x0002, "0001", true),
      one("SHR R1, #1", 0x8001, 0x4000, "0010"),
      one("SHR R1, #15", 0x8000, 0x0001, "0000"),
      one("SHR R1, #15", 0xC000, 0x0001, "0010"),
      one("SHR R1, #0", 0x8000, 0x8000, "0111", true),
      one("SHR R1, #4", 0x000F, 0x0000, "1010"),
      one("SHR R1, #4", 0x0007, 0x0000, "1001", true),
  });
}

TEST_F(Instructions, LoadAndStoreUseTheAddressRegister) {
  check({
      {"LD R1, R2",
       {},
       "        LDL R2, #W\n        LDH R2, #W\n        LD R1, R2\n",
       {{1, 0xCAFE}, {2, 0x0004}},
       "0000",
       "",
       "W:      DB #0CAFEH\n"},
      // ST RS, RA: the word at RA := RS; the word holds RA first.
      {"ST R3, R7",
       {{3, 0x1234}, {7, 0x0050}},
       "        ST R3, R7\n",
       {{3, 0x1234}},
       "",
       "\"memoria\": {\"0050\": \"1234\"}"},
      {"ST R1, R1", {{1, 0xFFFF}}, "        ST R1, R1\n", {{1, 0xFFFF}}, "", "\"memoria\": {\"FFFF\": \"FFFF\"}"},
  });
}

TEST_F(Instructions, JumpsTakeTheirDisplacementWhenTheirFlagIsSet) {
  // Each program leaves R5 = 1 when the jump was taken and 2 when it was not.
  auto jump = [](const std::string& name, const std::string& flags_line, const std::string& jump_line, bool taken,
                 std::vector<std::pair<int, std::uint16_t>> set) {
    Case c;
    c.name = name;
    c.set = std::move(set);
    c.body = flags_line + "        " + jump_line +
             " YES\n        LDL R5, #2\n        JMPD END\nYES:    LDL R5, #1\nEND:    NOP\n";
    c.regs = {{5, static_cast<std::uint16_t>(taken ? 1 : 2)}};
    return c;
  };
  const std::vector<std::pair<int, std::uint16_t>> zero = {{1, 1}, {2, 1}};      // 1 - 1: Z
  const std::vector<std::pair<int, std::uint16_t>> neg = {{1, 0}, {2, 1}};       // 0 - 1: N and C
  const std::vector<std::pair<int, std::uint16_t>> ovf = {{1, 0x8000}, {2, 1}};  // 8000 - 1: V
  const std::string cmp = "        CMP R1, R2\n";
  check({
      jump("JMPD", "", "JMPD", true, {}),
      jump("JZD taken", cmp, "JZD", true, zero),
      jump("JZD not taken", cmp, "JZD", false, neg),
      jump("JND taken", cmp, "JND", true, neg),
      jump("JND not taken", cmp, "JND", false, zero),
      jump("JCD taken", cmp, "JCD", true, neg),
      jump("JCD not taken", cmp, "JCD", false, ovf),
      jump("JVD taken", cmp, "JVD", true, ovf),
      jump("JVD not taken", cmp, "JVD", false, neg),
      // Backwards: the displacement is sign-extended.
      {"JMPD back",
       {},
       "        JMPD OVER\nBACK:   LDL R5, #7\n        JMPD END\nOVER:   JMPD BACK\nEND:    NOP\n",
       {{5, 7}}},
      {"JMP R1", {{1, 0x0004}}, "        JMP R1\n        LDL R5, #2\n        HLT\n", {{5, 0}}, "", "\"pc\": \"0004\""},
  });
}

TEST_F(Instructions, CallsAndTheStackMoveSP) {
  check({
      {"PUSH",
       {{1, 0xABCD}},
       "        PUSH R1\n",
       {{1, 0xABCD}},
       "",
       "\"sp\": \"FFFF\", \"saidas\": [], \"memoria\": {\"FFFF\": \"ABCD\"}"},
      {"PUSH, POP", {{1, 0xABCD}}, "        PUSH R1\n        POP R2\n", {{2, 0xABCD}}, "", "\"sp\": \"0000\""},
      // JSRD pushes the address after it (0002 here) and RET takes it back.
      {"JSRD, RET",
       {},
       "        JSRD ROT\n        JMPD END\nROT:    LDL R5, #9\n        RET\nEND:    NOP\n",
       {{5, 9}},
       "",
       "\"sp\": \"0000\", \"saidas\": [], \"memoria\": {\"FFFF\": \"0001\"}"},
  });
}

TEST_F(Instructions, PortsWriteAndRead) {
  Case in;
  in.name = "IN R1, #2";
  in.body = "        IN R1, #2\n        IN R2, #2\n        IN R3, #0\n";
  in.regs = {{1, 0xFFFB}, {2, 0x012C}, {3, 0xFFFF}};
  in.args = {"--entrada", "2:-5,300", "--entrada", "0:0FFFFH"};
  check({
      {"OUT R1, #3",
       {{1, 0x0032}},
       "        OUT R1, #3\n",
       {{1, 0x0032}},
       "",
       "\"saidas\": [{\"passo\": 3, \"porta\": 3, \"valor\": \"0032\"}]"},
      {"OUT R1, #15", {{1, 0x8000}}, "        OUT R1, #15\n", {}, "", "\"porta\": 15, \"valor\": \"8000\""},
      in,
  });
}

TEST_F(Instructions, HaltNopAndWord) {
  Case word;
  word.name = "WORD";
  word.body = "        WORD #0001H\n";
  word.stop = "invalida";
  word.holds = "\"pc\": \"0000\"";
  check({
      {"NOP", {}, "        NOP\n", {}, "0000", "\"passos\": 2, \"pc\": \"0001\""},
      {"HLT", {}, "", {}, "0000", "\"passos\": 1, \"pc\": \"0000\""},
      word,
  });
}

}  // namespace
