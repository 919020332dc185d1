// The shape a pass keeps of a line (the classes of its tokens) stands in for reading the
// line again: the builder's shape on a table of lines, the kept classes against a fresh
// classification of the built text, and whole runs of the passes with the shapes kept
// and with them forgotten, which must give the same lines, codes, symbols and reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "isa/load_instruction_set.hpp"
#include "pass_rows.hpp"
#include "passes/passes.hpp"

namespace z7 {
namespace {

InstrList bundled_set() {
  InstrList instr_list;
  TextOut console;
  Reporter rep(console);
  load_instruction_set(instr_list, rep, (std::filesystem::path(Z7_SOURCE_DIR) / "examples" / "z7.isa").string());
  EXPECT_FALSE(rep.failed());
  return instr_list;
}

struct Built {
  std::string text;
  LineShape shape;
};

// Builds `source` as pass 1 does (an instruction after a label drops the label).
Built build(const InstrList& instr_list, const std::string& source) {
  TextOut console;
  Reporter rep(console);
  LineBuilder builder;
  builder.start(source);
  LineTokens t(source, instr_list, rep, 1);
  while (t.next()) {
    if (t.cls == TC_INSTRUCTION && t.previous == TC_LABEL_DEF) builder.clear();
    builder.append(t.token, t.cls, t.previous);
  }
  Built b;
  b.shape = builder.shape();
  b.text = std::string(builder.result());
  return b;
}

std::vector<TokenClass> classes_of(const LineShape& shape) {
  std::vector<TokenClass> out;
  out.reserve(static_cast<std::size_t>(shape.count()));
  for (int i = 0; i < shape.count(); ++i) out.push_back(shape.at(i));
  return out;
}

std::vector<TokenClass> classify_again(const InstrList& instr_list, const std::string& text) {
  TextOut console;
  Reporter rep(console);
  std::vector<TokenClass> out;
  LineTokens t(text, instr_list, rep, 1);
  while (t.next()) out.push_back(t.cls);
  return out;
}

TEST(LineShape, OfBuiltLines) {
  const InstrList instr_list = bundled_set();
  struct Case {
    const char* source;
    bool known;
    bool normal;
    std::vector<TokenClass> classes;
  };
  const std::vector<Case> cases = {
      {"LDL R1,#5", true, true, {TC_INSTRUCTION, TC_REGISTER, TC_CONSTANT}},
      {"\tADD  R1 , R2\t", true, true, {TC_INSTRUCTION, TC_REGISTER, TC_REGISTER}},
      {"X: DB #1,#2,#3,#4", true, true, {TC_LABEL_DEF, TC_DB, TC_CONSTANT, TC_CONSTANT, TC_CONSTANT, TC_CONSTANT}},
      {"X: DB #1,#2,#3,#4,#5", false, false, {}},                   // more tokens than a shape holds
      {"START: JMPD FIM", true, false, {TC_INSTRUCTION, TC_NAME}},  // " JMPD FIM": not yet normal
      {" JMPD FIM", true, true, {TC_INSTRUCTION, TC_NAME}},
      {".ORG #5", false, false, {}},  // ".ORG#5" reads as one token
      {".CODE", true, true, {TC_DIRECTIVE}},
      {"ADD R1,R2 .CODE", false, false, {}},  // "R2.CODE"
      {"X: DB Y", true, true, {TC_LABEL_DEF, TC_DB, TC_NAME}},
      {"", true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Built b = build(instr_list, c.source);
    EXPECT_EQ(b.shape.known(), c.known);
    EXPECT_EQ(b.shape.normal(), c.normal);
    EXPECT_EQ(classes_of(b.shape), c.classes);
  }
}

TEST(LineShape, ReplacementOrGlueForgetsIt) {
  const InstrList instr_list = bundled_set();
  std::string source = "JMPD FIM";
  LineBuilder builder;
  builder.start(source);
  builder.append(std::string_view(source).substr(0, 4), TC_INSTRUCTION, TC_LINE_START);
  const std::string replacement = "#0003H";
  builder.append(replacement, TC_NAME, TC_INSTRUCTION);
  EXPECT_FALSE(builder.shape().known());
}

// Lines made of tokens of every class with separators of every kind: whenever the shape
// is known, reading the built text again gives exactly its classes, and a normal text
// builds to itself.
TEST(LineShape, KeptClassesMatchAFreshReading) {
  const InstrList instr_list = bundled_set();
  const std::vector<std::string> tokens = {"LDL",  "ADD",   "JMPD", "R1",    "R15", "#5",   "#1FH", "#-3", "X:", "DB",
                                           ".ORG", ".CODE", "NAME", "#NAME", "R16", "#ZZH", ";C",   "X:Y", "B"};
  const std::vector<std::string> separators = {" ", "\t", ",", ", ", "  ", " ,\t"};
  std::mt19937 rng(11);
  int known = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string source;
    if (rng() % 3 == 0) source += separators[rng() % separators.size()];
    const std::size_t count = rng() % 8;
    for (std::size_t k = 0; k < count; ++k) {
      if (k != 0) source += separators[rng() % separators.size()];
      source += tokens[rng() % tokens.size()];
    }
    SCOPED_TRACE("\"" + source + "\"");
    const Built b = build(instr_list, source);
    if (!b.shape.known()) continue;
    ++known;
    ASSERT_EQ(classify_again(instr_list, b.text), classes_of(b.shape));
    if (b.shape.normal()) {
      ASSERT_EQ(build(instr_list, b.text).text, b.text);
    } else {
      ASSERT_TRUE(b.text.empty() || is_separator(b.text.front()));
    }
  }
  EXPECT_GT(known, 1000);  // the table reaches the kept path, not only the forgotten one
}

struct Outcome {
  bool failed = false;
  std::string console;
  std::vector<LineRow> all, data;
  std::vector<std::tuple<std::string, std::string, std::string>> code;  // text, address, code
  std::vector<SymbolRow> symbols;
  bool operator==(const Outcome&) const = default;
};

// The passes one by one, so that the shapes can be forgotten between pass 1 and the rest.
Outcome assemble_passes(const InstrList& instr_list, const std::string& source, bool forget_shapes) {
  TextOut console;
  Reporter rep(console);
  Assembly run;
  LineList& all = run.all_lines;
  LineList& code = run.code_lines;
  LineList& data = run.data_lines;
  SymbolList& symbols = run.symbol_list;
  preprocess(SourceInput::text(source), instr_list, all, symbols, run.marks, rep);
  if (forget_shapes) {
    for (SourceLine& l : all) l.set_text(l.text(), LineShape());
  }
  if (!rep.failed()) substitute_pseudo_memory(instr_list, all, symbols, rep);
  if (!rep.failed()) substitute_labels(instr_list, all, code, data, symbols, rep);
  if (!rep.failed()) substitute_memory(instr_list, data, symbols, rep);
  if (!rep.failed()) substitute_code(instr_list, code, rep);
  Outcome o;
  o.failed = rep.failed();
  o.console = console.captured();
  o.all = rows(all);
  o.data = rows(data);
  for (const SourceLine& l : code) o.code.emplace_back(l.text(), l.address, l.code);
  o.symbols = rows(symbols);
  return o;
}

// Programs of lines that mostly assemble (labels, jumps, loads of labels, DB lines naming
// labels, long DB lines, .ORG, comments, odd spacing) and sometimes do not.
std::string generated_program(std::mt19937& rng) {
  const std::vector<std::string> seps = {" ", "\t", "  ", " ,"};
  auto sep = [&] { return seps[rng() % seps.size()]; };
  auto target = [&] { return "L" + std::to_string(rng() % 6); };
  auto reg = [&] { return "R" + std::to_string(rng() % 16); };
  bool defined[6] = {};
  std::string p;
  for (int i = 0, n = 5 + static_cast<int>(rng() % 40); i < n; ++i) {
    std::string line;
    if (rng() % 3 == 0) {
      const unsigned k = rng() % 6;
      line += (defined[k] ? "M" + std::to_string(i) : "L" + std::to_string(k)) + ":" + sep();
      defined[k] = true;
    }
    const std::string data_label = "D" + std::to_string(i) + ":" + sep();
    switch (rng() % 11) {
      case 0: line += "ADD" + sep() + reg() + "," + sep() + reg(); break;
      case 1: line += "LDL" + sep() + reg() + ", #" + std::to_string(rng() % 260); break;
      case 2: line += "LDH " + reg() + ",#" + target(); break;
      case 3: line += "JZD" + sep() + target(); break;
      case 4: line += "JMPD " + target() + " ; salto"; break;
      case 5: line = data_label + "DB " + (rng() % 2 ? "#" : "") + target(); break;
      case 6: line = data_label + "DB #1, #2,#3" + (rng() % 2 ? ",#4,#5,#6" : ""); break;
      case 7: line = ".ORG #" + std::to_string(rng() % 64); break;
      case 8: line = "; comentario"; break;
      case 9: line += "MOV" + sep() + reg() + sep() + reg() + (rng() % 16 == 0 ? " .CODE" : ""); break;
      default: line += "NOP"; break;
    }
    p += line + "\n";
  }
  for (int k = 0; k < 6; ++k) {
    if (!defined[k] && rng() % 8 != 0) p += "L" + std::to_string(k) + ": HLT\n";
  }
  return p;
}

TEST(LineShape, PassesGiveTheSameResultWithTheShapesForgotten) {
  const InstrList instr_list = bundled_set();
  std::mt19937 rng(5);
  int assembled = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string source = generated_program(rng);
    SCOPED_TRACE(source);
    const Outcome kept = assemble_passes(instr_list, source, false);
    ASSERT_EQ(kept, assemble_passes(instr_list, source, true));
    if (!kept.failed) ++assembled;
  }
  EXPECT_GT(assembled, 100);   // most programs run through every pass
  EXPECT_LT(assembled, 1500);  // and some stop at an error
}

}  // namespace
}  // namespace z7
