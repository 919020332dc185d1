// t7tool run's presets: --memoria from a label's address (in any case) or an address, over
// what the program declared, and counted as the program's words; --registrador; a label
// the program lacks is a usage error naming it; words that run into another label's are an
// aviso before the run; malformed values are usage errors.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "sim/preset.hpp"
#include "sim/simulator.hpp"
#include "sim_support.hpp"
#include "tool/assemble_text.hpp"
#include "tool/run.hpp"

namespace {

class RunPresets : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    z7test::write_bytes("z7.isa", t7test::bundled_isa());
    // Writes the word at T + 1 to port 1 and R5 to port 2.
    z7test::write_bytes("p.asm",
                        "        .CODE\n        LDL R1, #T\n        LDH R1, #T\n        ADDI R1, #1\n"
                        "        LD R2, R1\n        OUT R2, #1\n        OUT R5, #2\n        HLT\n        .ENDCODE\n"
                        "        .DATA\nT: DB #0\nU: DB #9\n        .ENDDATA\n");
  }
};

TEST_F(RunPresets, WordsFromALabelOrAnAddressAndARegister) {
  const z7::tool::ToolRun r = simtest::run({"z7.isa", "p.asm", "--memoria", "t=4,5", "--registrador", "r5=0FFFFH"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("parou:")),
            t7test::tool_lines("p.asm: aviso: --memoria t: as 2 palavras passam por cima de U (o programa declarou "
                               "menos palavras em t)\nporta 1: 0005 (5)\nporta 2: FFFF (65535, com sinal -1)\n"));
  EXPECT_NE(r.out.find("memoria alterada: nenhuma"), std::string::npos) << r.out;
  // The JSON's outputs come from the run again, its registers set again too.
  const z7::tool::ToolRun at = simtest::run({"z7.isa", "p.asm", "--memoria", "8=7", "--registrador", "R5=3", "--json"});
  EXPECT_EQ(at.status, 0) << at.err;
  EXPECT_EQ(simtest::json_value(at.out, "saidas"),
            "[{\"passo\": 5, \"porta\": 1, \"valor\": \"0007\"}, {\"passo\": 6, \"porta\": 2, \"valor\": \"0003\"}]");
  EXPECT_EQ(at.err, "");
}

TEST_F(RunPresets, UsageErrors) {
  struct Case {
    std::vector<std::string> options;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"--memoria", "NADA=1"}, "--memoria NADA: o programa nao tem o rotulo NADA"},
      {{"--memoria", "T"}, "--memoria T: escreva NOME=V[,V...], NOME um rotulo ou um endereco"},
      {{"--memoria", "T=1,x"},
       "--memoria T=1,x: \"x\" nao e uma palavra (decimal de -32768 a 65535, ou hexadecimal com H no fim)"},
      {{"--memoria", "0ZH=1"}, "--memoria 0ZH=1: escreva NOME=V[,V...], NOME um rotulo ou um endereco (0100H)"},
      {{"--registrador", "R16=1"}, "--registrador R16=1: escreva Rn=V, Rn de R0 a R15"},
      {{"--registrador", "R1"}, "--registrador R1: escreva Rn=V, Rn de R0 a R15"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"z7.isa", "p.asm"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.problem);
    const z7::tool::ToolRun r = simtest::run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), t7test::tool_lines("t7tool run: " + c.problem + "\n"));
  }
}

}  // namespace

namespace {

// Labels whose addresses do not follow their order in the source: the overrun and the name
// of a data word follow the addresses.
TEST(ProgramLabels, FollowTheAddressesNotTheSourceOrder) {
  z7::sim::Machine m(t7test::bundled_isa());
  z7::Assembly a;
  ASSERT_FALSE(z7::tool::assemble_text(m.instructions(),
                                       "        .CODE\nGO: HLT\n        .ENDCODE\n        .ORG #300H\n        .DATA\n"
                                       "HI: DB #1, #2\n        .ORG #100H\nLO: DB #3\nMID: DB #4\n        .ENDDATA\n",
                                       a));
  const z7::sim::ProgramLabels labels(a);
  EXPECT_EQ(labels.address("lo"), 0x100);
  EXPECT_EQ(labels.address("NADA"), std::nullopt);
  EXPECT_EQ(labels.overrun(0x100, 1), "");
  EXPECT_EQ(labels.overrun(0x100, 2), "MID");
  EXPECT_EQ(labels.overrun(0x101, 0x300), "HI");
  EXPECT_EQ(labels.data_name(0x301), "HI+1");
  EXPECT_EQ(labels.data_name(0x302), "");
  EXPECT_EQ(labels.data_name(0), "");  // a code word
  // The DB words with their lines, in the symbol list's order: a further word of HI's line
  // is HI's line's, although LO and MID come between them in the list.
  std::vector<std::tuple<std::uint16_t, std::uint16_t, std::int32_t, std::string>> words;
  for (const z7::sim::DataWord& w : z7::sim::data_words(a)) words.emplace_back(w.address, w.word, w.line, w.label);
  using W = std::tuple<std::uint16_t, std::uint16_t, std::int32_t, std::string>;
  EXPECT_EQ(words, (std::vector<W>{{0x300, 1, 6, "HI"}, {0x100, 3, 8, "LO"}, {0x101, 4, 9, "MID"}, {0x301, 2, 6, ""}}));
}

// The page's field of inputs: several ports, blanks around the words, and each part that
// does not read said as --entrada says it.
TEST(ReadInputs, PortsApartBySemicolonsOrLinesAndTheProblemOfEachPart) {
  const z7::tool::InputsRead read =
      z7::tool::read_inputs(" 3: 5, -2 ,0FFH; 4 : 1\n\n 7:1;x: 1; 16: 2; 3: 9; 5: 1 2, 70000");
  EXPECT_EQ(read.ports[3], (std::vector<std::uint16_t>{5, 0xFFFE, 0xFF}));
  EXPECT_EQ(read.ports[4], (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(read.ports[7], (std::vector<std::uint16_t>{1}));
  EXPECT_FALSE(read.ports[5].has_value());
  EXPECT_EQ(read.problems,
            (std::vector<std::string>{"entrada x:1: escreva P:V[,V...], P a porta de 0 a 15",
                                      "entrada 16:2: escreva P:V[,V...], P a porta de 0 a 15",
                                      "entrada da porta 3 dada duas vezes",
                                      "entrada 5:1 2,70000: \"1 2\" nao e uma palavra (decimal de -32768 a 65535, ou "
                                      "hexadecimal com H no fim)"}));
  EXPECT_TRUE(z7::tool::read_inputs("  ;\n").problems.empty());
}

}  // namespace
