// The test vectors of t7tool vectors, for the bundled set (through the programs, and the
// golden vetores.txt) and 300 generated sets (in process): z7ari's listing and image give
// the words listed, the disassembler reads each word back to the same operands, each
// out-of-range line assembled alone gives its stated error, and every field is covered
// at each edge value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "core/numbers.hpp"
#include "core/text.hpp"
#include "entry/driver.hpp"
#include "generated_sets.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "output/writers.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "passes/passes.hpp"
#include "tool/disasm.hpp"
#include "tool/read_hex.hpp"
#include "tool/vectors.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

using z7test::read_bytes;
using z7test::write_bytes;

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  if (!text.empty() && text.back() == at && at != '\n') parts.emplace_back();
  return parts;
}

// The lines of a file t7tool wrote, after checking that each ends as the platform ends lines.
std::vector<std::string> platform_lines_of(const std::string& bytes) {
  const std::string lf = t7test::without_cr(bytes);
  EXPECT_EQ(bytes, t7test::tool_lines(lf));
  return split(lf, '\n');
}

struct Row {
  std::string file, address, word, instruction, what;
};

struct ErrorRow {
  std::string line, error, what;
};

struct Tables {
  std::vector<Row> rows;
  std::vector<std::string> not_tested;  // the lines after "nao testado:"
  std::vector<ErrorRow> errors;
};

Tables read_tables(const std::string& vectors, const std::string& errors) {
  Tables t;
  std::vector<std::string> lines = platform_lines_of(vectors);
  EXPECT_FALSE(lines.empty());
  std::size_t i = 1;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    std::vector<std::string> c = split(lines[i], '\t');
    EXPECT_EQ(c.size(), 5u) << lines[i];
    if (c.size() == 5) t.rows.push_back(Row{c[0], c[1], c[2], c[3], c[4]});
  }
  if (i < lines.size()) {
    EXPECT_EQ(lines[i + 1], "nao testado:");
    t.not_tested.assign(lines.begin() + static_cast<std::ptrdiff_t>(i + 2), lines.end());
  }
  std::vector<std::string> error_lines = platform_lines_of(errors);
  for (std::size_t k = 1; k < error_lines.size(); ++k) {
    std::vector<std::string> c = split(error_lines[k], '\t');
    EXPECT_EQ(c.size(), 3u) << error_lines[k];
    if (c.size() == 3) t.errors.push_back(ErrorRow{c[0], c[1], c[2]});
  }
  return t;
}

// A line's tokens after its mnemonic, as the text layer splits them.
std::vector<std::string> operands_of(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text + " ") {
    if (is_separator(c)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  return tokens;
}

std::int64_t value_of(const std::string& token) {
  TextOut scratch;
  Reporter rep(scratch);
  return parse_constant(token, rep, 0).value_or(0x7FFFFFFF);
}

// The template of each mnemonic the sources may name: the first definition.
std::map<std::string, CodeTemplate> templates_of(const InstrList& isa) {
  std::map<std::string, CodeTemplate> templates;
  for (const InstrDef& def : isa) {
    if (is_reachable(isa, def)) templates.try_emplace(def.Nome, model_template(def));
  }
  return templates;
}

int narrowest_bits(const CodeTemplate& t, std::size_t j) {
  const std::vector<int>& w = t.constant_fields[j];
  return 4 * *std::min_element(w.begin(), w.end());
}

// The same operands in every digit the word shows of them: the register numbers, and the
// digits of the constants (a template may write a digit twice or leave one out).
void expect_same_operands(const CodeTemplate& t, const std::string& listed, const std::string& shown) {
  std::vector<std::string> a = operands_of(listed);
  std::vector<std::string> b = operands_of(shown);
  ASSERT_EQ(a.size(), b.size()) << listed << " / " << shown;
  ASSERT_EQ(a[0], b[0]);
  for (int i = 0; i < 4; ++i) {
    const SlotContent& s = *output_digit(t, i);
    if (s.kind == SlotContent::Kind::Register) {
      const std::size_t k = 1 + static_cast<std::size_t>(s.operand);
      EXPECT_EQ(a[k], b[k]) << "digit " << i + 1 << ": " << listed << " / " << shown;
    } else if (s.kind == SlotContent::Kind::Constant) {
      const std::size_t k = 1 + static_cast<std::size_t>(t.def->Reg) + static_cast<std::size_t>(s.operand);
      EXPECT_EQ((value_of(a[k]) >> (4 * s.nibble)) & 0xF, (value_of(b[k]) >> (4 * s.nibble)) & 0xF)
          << "digit " << i + 1 << ": " << listed << " / " << shown;
    }
  }
}

// What the disassembler shows at each address of an image, "MNEM OPERANDS"; nothing for a
// word it shows as data or folds into the zero words at the end.
std::map<std::string, std::string> disassembly(const std::string& text) {
  std::map<std::string, std::string> shown;
  for (const std::string& line : split(text, '\n')) {
    std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    std::string code = line.substr(0, semicolon);
    code.erase(0, code.find_first_not_of(' '));
    code.erase(code.find_last_not_of(' ') + 1);
    if (!code.empty()) shown[line.substr(semicolon + 2, 4)] = code;
  }
  return shown;
}

// The displacement and target that a label row states: "deslocamento D ... destino XXXX".
bool label_row(const Row& row, std::int64_t& displacement, std::string& target) {
  if (row.what.rfind("rotulo ", 0) != 0) return false;
  std::size_t d = row.what.find("deslocamento ");
  std::size_t to = row.what.find("destino ");
  if (d == std::string::npos || to == std::string::npos) return false;
  displacement = std::stoll(row.what.substr(d + 13));
  target = row.what.substr(to + 8, 4);
  return true;
}

// How a set of vectors is made and checked: through the programs, as a teacher runs
// them, or in process.
struct Runner {
  bool programs = false;

  // The exit status; standard error in `err`.
  int vectors(const std::string& isa_name, const std::string& dir, std::string& err) const {
    const std::vector<std::string> args = {"vectors", isa_name, "-o", dir};
    if (programs) {
      t7test::ProgramRun run = t7test::run_t7tool(args);
      err = run.err;
      return run.status;
    }
    ToolRun run = run_tool(args);
    err = run.err;
    return run.status;
  }
  // Assembles NAME.asm with the listing on; the console when it fails.
  bool assemble(const std::string& name, const std::string& isa_name, std::string& console) const {
    const std::vector<std::string> args = {name, "-l", "", isa_name};
    if (programs) {
      t7test::ProgramRun run = t7test::run_z7ari(args);
      console = run.out;
      return run.status == 0 && run.out.find("SUCESSO.") != std::string::npos;
    }
    TextOut out;
    RunOutcome outcome = assemble_to(4, args, out);
    console = out.captured();
    return outcome == RunOutcome::Success;
  }
  std::string disasm(const std::string& isa_name, const std::string& hex_name, const InstrList& isa) const {
    if (programs) {
      t7test::ProgramRun run = t7test::run_t7tool({"disasm", isa_name, hex_name});
      EXPECT_EQ(run.status, 0) << run.err;
      return run.out;
    }
    return disassemble(isa, read_hex(read_bytes(hex_name).value_or("")));
  }
};

// Every check of one description's vectors, written into `dir` of the working directory.
void check_vectors(const Runner& runner, const std::string& isa_text, const std::string& dir, Tables& tables) {
  write_bytes("set.isa", isa_text);
  InstrList isa;
  load_instruction_set_text(isa, isa_text);
  std::string err;
  if (runner.vectors("set.isa", dir, err) != 0) {
    // Only a description without any instruction to test gives no vectors.
    EXPECT_NE(err.find("set.isa: erro: nenhuma instrucao pode ser testada"), std::string::npos) << err;
    for (const InstrDef& def : isa) EXPECT_FALSE(is_reachable(isa, def) && is_decodable(model_template(def)));
    EXPECT_FALSE(read_bytes(dir + "/vetores.txt"));
    return;
  }
  std::optional<std::string> table = read_bytes(dir + "/vetores.txt");
  std::optional<std::string> errors = read_bytes(dir + "/vetores-erros.txt");
  ASSERT_TRUE(table && errors);
  tables = read_tables(*table, *errors);
  const std::map<std::string, CodeTemplate> templates = templates_of(isa);

  std::map<std::string, std::vector<const Row*>> by_file;
  for (const Row& r : tables.rows) by_file[r.file].push_back(&r);
  for (std::size_t f = 1; f <= by_file.size(); ++f) {
    const std::string name = dir + "/vetores-" + std::to_string(f);
    SCOPED_TRACE(name);
    ASSERT_EQ(by_file.count("vetores-" + std::to_string(f) + ".asm"), 1u);
    const std::vector<const Row*>& rows = by_file["vetores-" + std::to_string(f) + ".asm"];
    ASSERT_LE(rows.size(), kImageWords);
    std::string console;
    ASSERT_TRUE(runner.assemble(name + ".asm", "set.isa", console)) << console;

    // The listing: the code rows first, one per vector, at its address with its word.
    std::vector<std::string> listing = split(read_bytes(name + ".txt").value_or(""), '\n');
    ASSERT_GE(listing.size(), rows.size());
    HexImage image = read_hex(read_bytes(name + ".hex").value_or(""));
    ASSERT_TRUE(image.errors.empty());
    const std::map<std::string, std::string> shown = disassembly(runner.disasm("set.isa", name + ".hex", isa));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const Row& row = *rows[k];
      SCOPED_TRACE(row.instruction);
      std::vector<std::string> l = split(listing[k], '\t');
      ASSERT_EQ(l.size(), 3u) << listing[k];
      l[2].erase(l[2].find_last_not_of('\r') + 1);
      EXPECT_EQ(l[0], row.address);
      EXPECT_EQ(row.address, hex_text(static_cast<std::int64_t>(k), 4));
      EXPECT_EQ(l[1], row.word);
      EXPECT_EQ(hex_text(image.word(k), 4), row.word);
      const std::string mnemonic = operands_of(row.instruction)[0];
      ASSERT_EQ(templates.count(mnemonic), 1u);
      const CodeTemplate& t = templates.at(mnemonic);
      std::int64_t displacement = 0;
      std::string target;
      if (label_row(row, displacement, target)) {
        // Pass 3 put the displacement in three digits in place of the label.
        std::vector<std::string> ops = operands_of(l[2]);
        ASSERT_GE(ops.size(), static_cast<std::size_t>(t.def->Reg) + 2);
        EXPECT_EQ(value_of(ops[static_cast<std::size_t>(t.def->Reg) + 1]), displacement & 0xFFF) << l[2];
        EXPECT_EQ(target, hex_text((static_cast<std::int64_t>(k) + 1 + displacement) & 0xFFFF, 4));
      } else {
        EXPECT_EQ(l[2], row.instruction);
      }

      // The disassembler's reading: the same instruction, or the earlier one the row names.
      auto at = shown.find(row.address);
      std::string reading = at == shown.end() ? "" : at->second;
      if (at == shown.end() && image.word(k) == 0 && k + 1 < kImageWords) {
        // A zero word at the end folds into one comment: read it with a word after it.
        HexImage longer = image;
        longer.bytes[2 * (k + 1)] = 0xFF;
        longer.bytes[2 * (k + 1) + 1] = 0xFF;
        longer.given[2 * (k + 1)] = longer.given[2 * (k + 1) + 1] = true;
        reading = disassembly(disassemble(isa, longer))[row.address];
      }
      ASSERT_FALSE(reading.empty()) << "no instruction shown for " << row.word;
      std::size_t shows = row.what.find("o desmontador mostra ");
      if (shows != std::string::npos) {
        const std::string other = row.what.substr(shows + 21);
        EXPECT_EQ(operands_of(reading)[0], other);
        continue;
      }
      expect_same_operands(t, l[2], reading);
    }
  }
  EXPECT_FALSE(read_bytes(dir + "/vetores-" + std::to_string(by_file.size() + 1) + ".asm"));

  // Each out-of-range line alone: exactly its error, at its line.
  for (const ErrorRow& e : tables.errors) {
    SCOPED_TRACE(e.line);
    TextOut console;
    Reporter rep(console);
    Assembly run;
    run_passes(isa, SourceInput::text("        " + e.line + "\n"), run, rep);
    ASSERT_TRUE(rep.failed());
    ASSERT_EQ(rep.reports().size(), 1u);
    const Report& report = rep.reports().back();
    EXPECT_EQ(std::to_string(report.code) + " " + report.text, e.error);
    EXPECT_EQ(report.line, 1);
  }
}

// Every field of every instruction that is tested, at each edge value: registers R0 and
// R15, constants from -2^(n-1) to 2^n - 1 over the n bits of their narrowest field with
// -1, 0 and 1, one value above and one below, and a relative jump's label at the extreme
// displacements its field takes: -2048 and 2047 for a field of 12 bits or more, else 0
// and the field's top.
void check_coverage(const std::string& isa_text, const Tables& tables) {
  InstrList isa;
  load_instruction_set_text(isa, isa_text);
  std::set<std::string> tested;
  std::map<std::string, std::vector<std::vector<std::string>>> lines;
  std::map<std::string, std::set<std::int64_t>> displacements;
  for (const Row& r : tables.rows) {
    std::vector<std::string> ops = operands_of(r.instruction);
    std::int64_t d = 0;
    std::string target;
    if (label_row(r, d, target)) {
      displacements[ops[0]].insert(d);
    } else {
      lines[ops[0]].push_back(ops);
    }
  }
  std::map<std::string, std::vector<std::vector<std::string>>> error_lines;
  for (const ErrorRow& e : tables.errors) error_lines[operands_of(e.line)[0]].push_back(operands_of(e.line));

  for (const InstrDef& def : isa) {
    if (!is_reachable(isa, def)) continue;
    const CodeTemplate t = model_template(def);
    bool skipped = false;
    for (const std::string& s : tables.not_tested) {
      // A later definition of the same mnemonic is skipped as a repetition, not this one.
      skipped = skipped || (s.find("\t" + def.Nome + ": nao testada: ") != std::string::npos &&
                            s.find("repete o mnemonico") == std::string::npos);
    }
    if (!is_decodable(t)) {
      EXPECT_TRUE(skipped) << def.Nome << " is neither tested nor listed as skipped";
      continue;
    }
    SCOPED_TRACE(def.Nome);
    ASSERT_FALSE(skipped);
    ASSERT_FALSE(lines[def.Nome].empty());
    auto has = [&](const std::vector<std::vector<std::string>>& list, std::size_t position, std::int64_t value,
                   bool is_register) {
      for (const std::vector<std::string>& ops : list) {
        if (position >= ops.size()) continue;
        if (is_register ? ops[position] == "R" + std::to_string(value) : value_of(ops[position]) == value) return true;
      }
      return false;
    };
    for (std::int32_t k = 0; k < t.registers_landed; ++k) {
      for (int r : {0, 15}) EXPECT_TRUE(has(lines[def.Nome], 1 + static_cast<std::size_t>(k), r, true)) << "R" << r;
    }
    for (std::size_t j = 0; j < t.constant_fields.size(); ++j) {
      const int bits = narrowest_bits(t, j);
      const std::int64_t lowest = -(std::int64_t{1} << (bits - 1));
      const std::int64_t highest = (std::int64_t{1} << bits) - 1;
      const std::size_t position = 1 + static_cast<std::size_t>(def.Reg) + j;
      for (std::int64_t v : {lowest, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, highest}) {
        EXPECT_TRUE(has(lines[def.Nome], position, v, false)) << "constant " << j << " = " << v;
      }
      for (std::int64_t v : {lowest - 1, highest + 1}) {
        EXPECT_TRUE(has(error_lines[def.Nome], position, v, false)) << "constant " << j << " = " << v;
      }
    }
    if (is_relative_jump(def.Nome) && def.Label != 0 && !t.constant_fields.empty()) {
      const int bits = narrowest_bits(t, 0);
      const std::set<std::int64_t>& d = displacements[def.Nome];
      const std::int64_t lowest = bits >= 12 ? -2048 : 0;
      const std::int64_t highest = bits >= 12 ? 2047 : (std::int64_t{1} << bits) - 1;
      EXPECT_EQ(d.count(lowest), 1u);
      EXPECT_EQ(d.count(highest), 1u);
      EXPECT_EQ(d.count(0), 1u);
      EXPECT_TRUE(d.empty() || (*d.begin() == lowest && *d.rbegin() == highest));
    }
  }
}

class Vectors : public z7test::TempDirTest {};

// The bundled set through the programs, as a teacher runs them; vetores.txt is the
// golden file tests/tool/expected/vetores.txt.
// Sources are cut where the image is full: vectors that fill it exactly at the end of an
// instruction start no further source.
TEST(VectorSources, EachHoldsTheImageToItsLastWord) {
  const std::vector<std::pair<int, std::size_t>> cases = {{127, 1}, {128, 1}, {129, 2}, {256, 2}, {257, 3}};
  for (const auto& [instructions, sources] : cases) {
    SCOPED_TRACE(instructions);
    std::string text = "$INST\n";
    for (int i = 0; i < instructions; ++i) {
      const char* hex = "0123456789ABCDEF";
      text += "N" + std::to_string(i) + " - 0 0 0 1 1 " + hex[(i >> 4) & 15] + " " + hex[i & 15] + " " +
              hex[(i >> 8) & 15] + " 0 OP A B C OP A B C\n$ENDFLAGS\n";
    }
    const VectorSet set = make_vectors(text + "$ENDINST\n", "n.isa");
    EXPECT_EQ(set.vector_count, static_cast<std::size_t>(instructions));
    EXPECT_EQ(set.source_count, sources);
  }
}

TEST_F(Vectors, BundledSetThroughThePrograms) {
  const std::string isa_text = t7test::bundled_isa();
  Tables tables;
  check_vectors(Runner{true}, isa_text, "out", tables);
  if (HasFatalFailure()) return;
  check_coverage(isa_text, tables);
  const std::string expected = read_bytes(t7test::project_file("tests/tool/expected/vetores.txt")).value_or("?");
  EXPECT_EQ(read_bytes("out/vetores.txt"), t7test::tool_lines(expected));
  EXPECT_TRUE(tables.not_tested.empty());
  EXPECT_EQ(tables.rows.size(), 166u);
}

TEST_F(Vectors, GeneratedInstructionSets) {
  t7test::Dice dice(15);
  for (int n = 0; n < 300; ++n) {
    const std::string isa_text = t7test::random_instruction_set(dice, true);
    SCOPED_TRACE("set " + std::to_string(n) + ":\n" + isa_text);
    Tables tables;
    const std::string dir = "set" + std::to_string(n);
    check_vectors(Runner{false}, isa_text, dir, tables);
    if (HasFatalFailure()) return;
    check_coverage(isa_text, tables);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace z7::tool
