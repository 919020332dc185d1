// lint's findings with the span of their word and their fixes: each fix a span of the line
// and the text to write there, labelled with lint's ajuda, in lint's columns.
#include "lsp/lint_adapter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isa/description_scan.hpp"
#include "lsp_test.hpp"

namespace {

struct Case {
  std::string line;  // the source's line 2, after "        .CODE"
  std::int32_t column;
  std::int32_t end_column;
  std::vector<std::string> fixes;  // "COLUMN-END_COLUMN TEXT | LABEL"
};

TEST(LintAdapter, SpansAndFixesOfTheFindings) {
  const std::string isa = lsptest::bundled_isa();
  const z7::DescriptionScan scan = z7::scan_description(isa);
  // clang-format off
  const std::vector<Case> cases = {
      {"        LDL  R1, #5 // soma", 21, 23, {"21-28 ; soma | um comentario comeca com ;: ; soma"}},
      {"        LDL  R1, 5", 18, 19, {"18-19 #5 | uma constante leva #: #5"}},
      {"        LDL  R1, 0x1F", 18, 22, {"18-22 #1FH | hexadecimal se escreve com # antes e H no fim: #1FH"}},
      {"        return", 9, 15, {"9-15 RET | talvez RET: RET"}},
      {"volta   SUBI R1, #1", 1, 6, {"1-6 volta: | um rotulo termina em dois pontos: volta:"}},
      {"        JMP  FIM\nFIM:    HLT", 9, 12, {"9-12 JMPD | ou talvez JMPD: JMPD FIM"}},
      {"        ADDI R1, #40", 18, 21, {}},  // no fix: the constant is too large
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<z7::tool::LintFinding> findings =
        z7::tool::lint_program("z7.isa", isa, "p.asm", "        .CODE\n" + c.line + "\n        .ENDCODE\n");
    ASSERT_FALSE(findings.empty());
    const z7::tool::LintFinding& f = findings.front();
    EXPECT_EQ(f.line, 2);
    EXPECT_EQ(f.column, c.column);
    const z7::lsp::LintSpan span = z7::lsp::lint_span(f, scan.instr_list);
    EXPECT_EQ(span.end_column, c.end_column);
    std::vector<std::string> fixes;
    for (const z7::lsp::LintFix& fix : span.fixes) {
      EXPECT_EQ(fix.line, 2);
      fixes.push_back(std::to_string(fix.column) + "-" + std::to_string(fix.end_column) + " " + fix.text + " | " +
                      fix.label);
    }
    EXPECT_EQ(fixes, c.fixes);
  }
}

}  // namespace
