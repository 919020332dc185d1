// The machine's JSON as the page asks for it after every step: t7tool run --json's members
// first, then the page's (the last step as the trace gives it, the window of outputs, the
// stop's detail, the words as loaded).
#include "tool/machine_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "passes/passes.hpp"
#include "sim/simulator.hpp"
#include "sim_support.hpp"

namespace {

using simtest::json_value;
using z7::sim::Machine;
using z7::tool::machine_members;
using z7::tool::MachineJsonOptions;

class MachineJson : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    z7test::write_bytes("z7.isa", t7test::bundled_isa());
  }

  // A machine of the bundled set loaded with `source`.
  void load(Machine& m, const std::string& source) {
    z7::Assembly a;
    z7::TextOut console;
    z7::Reporter rep(console);
    z7::run_passes(m.instructions(), z7::SourceInput::text(source), a, rep);
    ASSERT_FALSE(rep.failed());
    ASSERT_FALSE(m.load(a).has_value());
  }

  static std::string page_state(const Machine& m, std::size_t outputs_from = 0) {
    return "{" + machine_members(m, m.stopped(), {.page = true, .outputs_from = outputs_from}) + "}";
  }
};

std::string example(const std::string& name) {
  return z7test::read_bytes(t7test::project_file("examples/" + name)).value_or("");
}

// The elements of a JSON array as t7tool writes it (one line, ", " between elements).
std::vector<std::string> elements(const std::string& array) {
  std::vector<std::string> out;
  int depth = 0;
  bool in_string = false;
  std::size_t start = 1;
  for (std::size_t i = 0; i < array.size(); ++i) {
    const char c = array[i];
    if (in_string) {
      if (c == '\\') ++i;
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && --depth == 0 && i > start) {
      out.push_back(array.substr(start, i - start));
    } else if (c == ',' && depth == 1) {
      out.push_back(array.substr(start, i - start));
      start = i + 2;
    }
  }
  return out;
}

// After each step, the page's state opens with what t7tool run --json says of the same
// machine, and its last step is the trace's element for that step.
TEST_F(MachineJson, ThePagesStateIsTheRunsWithItsOwnMembers) {
  const std::string source = example("multiplica.asm");
  z7test::write_bytes("prog.asm", source);
  const std::vector<std::string> trace =
      elements(json_value(simtest::run({"z7.isa", "prog.asm", "--json", "--traco"}).out, "traco"));
  ASSERT_EQ(trace.size(), 43u);
  Machine m(t7test::bundled_isa());
  load(m, source);
  EXPECT_EQ(json_value(page_state(m), "ultimo_passo"), "null");
  for (const std::string& step : trace) {
    m.step();
    const std::string page = page_state(m);
    SCOPED_TRACE(page);
    const std::string run = machine_members(m, m.stopped());
    EXPECT_EQ(page.substr(1, run.size() + 2), run + ", ");
    EXPECT_EQ(json_value(page, "ultimo_passo"), step);
  }
  const std::string end = page_state(m);
  EXPECT_EQ(json_value(end, "parou"), "\"hlt\"");
  EXPECT_EQ(json_value(end, "memoria"), "{\"0016\": \"0834\", \"FFFE\": \"0007\", \"FFFF\": \"000F\"}");
  EXPECT_EQ(json_value(end, "memoria_antes"), "{\"0016\": \"0000\", \"FFFE\": \"0000\", \"FFFF\": \"0000\"}");
  EXPECT_EQ(json_value(end, "linha"), "25");
}

// The outputs from the number the page already shows, at most the last 1,000.
TEST_F(MachineJson, OutputsComeAsAWindow) {
  Machine m(t7test::bundled_isa());
  load(m, "        .CODE\nLOOP:   OUT R1, #1\n        JMPD LOOP\n        .ENDCODE\n");
  m.run(2400);
  ASSERT_EQ(m.outputs().size(), 1200u);
  struct Case {
    std::size_t from;
    const char* first;
    std::size_t count;
  };
  const std::vector<Case> cases = {{0, "200", 1000},    {199, "200", 1000}, {201, "201", 999},
                                   {1100, "1100", 100}, {1200, "1200", 0},  {5000, "5000", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string state = page_state(m, c.from);
    EXPECT_EQ(json_value(state, "saidas_total"), "1200");
    EXPECT_EQ(json_value(state, "saidas_de"), c.first);
    const std::vector<std::string> outputs = elements(json_value(state, "saidas"));
    ASSERT_EQ(outputs.size(), c.count);
    if (c.count != 0) {
      EXPECT_EQ(outputs.front(),
                "{\"passo\": " + std::to_string(2 * std::stoul(c.first) + 1) + ", \"porta\": 1, \"valor\": \"0000\"}");
    }
  }
}

TEST_F(MachineJson, TheStopsDetail) {
  Machine m(t7test::bundled_isa());
  load(m, "        .CODE\n        NOP\n        IN R1, #3\n        HLT\n        .ENDCODE\n");
  m.run(10);
  const std::string state = page_state(m);
  EXPECT_EQ(json_value(state, "parou"), "\"entrada\"");
  EXPECT_EQ(json_value(state, "detalhe"),
            "{\"endereco\": \"0001\", \"palavra\": \"" + z7::hex_text(m.memory(1), 4) +
                "\", \"porta\": 3, \"linha_da_descricao\": 0, \"com_erros\": false, \"instrucao\": null}");
  EXPECT_EQ(json_value(state, "linha"), "3");
}

}  // namespace
