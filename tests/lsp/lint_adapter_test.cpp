// lint's spans and fixes in the editor's positions: a finding's range and each ajuda's
// edits, lint's columns (characters of the line as read in Windows-1252) turned into UTF-16
// positions of the text the editor holds, each edit only the characters that change.
#include "lsp/lint_adapter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "isa/description_scan.hpp"
#include "lsp_test.hpp"

namespace {

std::string range_text(const z7::lsp::Range& r) {
  return std::to_string(r.start.line) + ":" + std::to_string(r.start.character) + "-" + std::to_string(r.end.line) +
         ":" + std::to_string(r.end.character);
}

struct Case {
  std::string line;                // the document's line 1 (from 0), after "        .CODE"
  std::string range;               // the first finding's
  std::vector<std::string> helps;  // each ajuda's edits: "TITLE => RANGE TEXT; RANGE TEXT"
};

TEST(LintAdapter, RangesAndEditsOfTheFindings) {
  auto d = std::make_shared<z7::lsp::Description>();
  d->name = "z7.isa";
  d->text = lsptest::bundled_isa();
  d->scan = z7::scan_description(d->text);
  // clang-format off
  const std::vector<Case> cases = {
      {"        LDL  R1, #5 // soma", "1:20-1:22", {"um comentario comeca com ;: ; soma => 1:20-1:22 ;"}},
      // The same slip twice: one ajuda, one edit of both places.
      {"        ADD  1, 1", "1:13-1:14", {"uma constante leva #: #1 => 1:13-1:13 #; 1:16-1:16 #",
                                      "a forma e: ADD Rn, Rm => "}},
      // Two ajudas with a fix each: two quick fixes. The é is one character in either count,
      // and lint's words hold it as the assembler reads it, in Windows-1252.
      {"        ADDI R1, 1 // \xC3\xA9", "1:17-1:18", {"uma constante leva #: #1 => 1:17-1:17 #",
                                                      "um comentario comeca com ;: ; \xE9 => 1:19-1:21 ;"}},
      {"        return", "1:8-1:14", {"talvez RET: RET => 1:8-1:14 RET"}},
      {"volta   SUBI R1, #1", "1:0-1:5", {"um rotulo termina em dois pontos: volta: => 1:5-1:5 :"}},
      {"        JMP  FIM", "1:8-1:11", {"a forma e: JMP Rn => ", "ou talvez JMPD: JMPD FIM => 1:11-1:11 D"}},
      // An emoji is one "?" for lint and two UTF-16 units for the editor.
      {"        HLT ; \xF0\x9F\x98\x80 lint: ignora fora-de-posicoa", "1:30-1:45",
       {"talvez fora-de-posicao => 1:43-1:45 ao"}},
      // No fix: the constant is too large for any.
      {"        ADDI R1, #40", "1:17-1:20", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const z7::lsp::TextDocument doc("        .CODE\n" + c.line + "\nFIM:    HLT\n        .ENDCODE\n");
    z7::lsp::Analysis a(doc, d, "");
    ASSERT_FALSE(a.findings().empty());
    const z7::tool::Finding& f = a.findings().front();
    EXPECT_EQ(range_text(z7::lsp::finding_range(a, f)), c.range);
    std::vector<std::string> helps;
    for (const z7::tool::Help& h : f.help) {
      std::string edits;
      for (const z7::lsp::TextEdit& e : z7::lsp::help_edits(a, f, h)) {
        edits += (edits.empty() ? "" : "; ") + range_text(e.range) + " " + e.text;
      }
      helps.push_back(h.text + " => " + edits);
    }
    EXPECT_EQ(helps, c.helps);
  }
}

}  // namespace
