// What the playground's editors and memory map ask of the core (built with Emscripten
// beside wasm_main.cpp): the class of every token of a source as pass 1 reads it and the
// classes' names, what the description says of each instruction and the help of every
// other word (the texts the language server shows too), each instruction's operands as
// lint writes them, t7tool check's findings, where the passes put each code line and data
// word, and the HEX image's words. Reads the bytes the page hands over; each call leaves
// its answer in one buffer, JSON in UTF-8 (t7tool's JSON strings) or numbers.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/description_scan.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "passes/passes.hpp"
#include "sim/preset.hpp"
#include "tool/accents.hpp"
#include "tool/check.hpp"
#include "tool/guide.hpp"
#include "tool/json.hpp"
#include "tool/lint_slips.hpp"
#include "tool/run.hpp"

namespace {

// The description the editors read, as z7_editor_description last received it.
struct EditorDescription {
  std::string text;
  z7::DescriptionScan scan;
};

EditorDescription g_description;
std::string g_answer;

std::string bytes_of(const char* data, int size) {
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

void put_int(std::vector<std::int32_t>& out, std::size_t value) { out.push_back(static_cast<std::int32_t>(value)); }

void append_json(std::string& out, std::string_view text) { out += z7::tool::json_string(text); }

const char* kind_name(z7::SlotContent::Kind kind) {
  switch (kind) {
    case z7::SlotContent::Kind::Register: return "registrador";
    case z7::SlotContent::Kind::Constant: return "constante";
    case z7::SlotContent::Kind::Marker: return "marcador";
    case z7::SlotContent::Kind::Literal: break;
  }
  return "literal";
}

// One instruction: its fields, the line of the description that defines it and the free
// lines under it (flags, effects), the digits of its code word and the range of each
// constant (that of the narrowest field it fills).
void append_instruction(std::string& out, const z7::InstrDef& def, const z7::ScannedInstruction& scanned) {
  out += "{\"name\": ";
  append_json(out, def.Nome);
  out += ", \"other\": ";
  append_json(out, def.Sim);
  out += ", \"registers\": " + std::to_string(def.Reg) + ", \"constants\": " + std::to_string(def.Const) +
         ", \"label\": " + std::to_string(def.Label) + ", \"words\": " + std::to_string(def.Palvras) +
         ", \"clock\": " + std::to_string(def.Clock) + ", \"line\": " + std::to_string(scanned.line) + ", \"notes\": [";
  for (std::size_t i = 0; i < scanned.flag_lines.size(); ++i) {
    if (i != 0) out += ", ";
    append_json(out, scanned.flag_lines[i].text);
  }
  out += "], \"digits\": [";
  const z7::CodeTemplate t = z7::model_template(def);
  for (int i = 0; i < 4; ++i) {
    const z7::SlotContent* s = z7::output_digit(t, i);
    if (i != 0) out += ", ";
    if (s == nullptr) {
      out += "null";
      continue;
    }
    out += "{\"kind\": \"" + std::string(kind_name(s->kind)) + "\", \"text\": ";
    append_json(out, s->text);
    out += ", \"operand\": " + std::to_string(s->operand) + ", \"nibble\": " + std::to_string(s->nibble) + "}";
  }
  out += "], \"ranges\": [";
  for (std::size_t j = 0; j < t.constant_fields.size(); ++j) {
    int digits = 4;
    for (int w : t.constant_fields[j]) digits = w < digits ? w : digits;
    std::int64_t low = 0;
    std::int64_t high = 0;
    z7::tool::constant_range(def, static_cast<int>(j), low, high);
    if (j != 0) out += ", ";
    out += "{\"bits\": " + std::to_string(4 * digits) + ", \"lowest\": " + std::to_string(low) +
           ", \"highest\": " + std::to_string(high) + "}";
  }
  out += "], \"help\": {\"form\": ";
  const z7::tool::InstructionHelp help = z7::tool::instruction_help(def, scanned);
  append_json(out, help.form);
  out += ", \"counts\": ";
  append_json(out, help.counts);
  out += ", \"code\": ";
  append_json(out, help.code);
  out += ", \"notes\": [";
  for (std::size_t i = 0; i < help.notes.size(); ++i) {
    if (i != 0) out += ", ";
    append_json(out, help.notes[i]);
  }
  out += "], \"where\": ";
  append_json(out, help.where);
  out += "}, \"code\": ";
  append_json(out, z7::code_text(t));
  out += ", \"operands\": ";
  append_json(out, z7::tool::instruction_operands(def));
  out += ", \"reachable\": ";
  out += z7::is_reachable(g_description.scan.instr_list, def) ? "true" : "false";
  out += "}";
}

}  // namespace

extern "C" {

// The description of the instruction set that the next calls read. Returns the number of
// instructions it defines.
EMSCRIPTEN_KEEPALIVE int z7_editor_description(const char* data, int size) {
  g_description.text = bytes_of(data, size);
  g_description.scan = z7::scan_description(g_description.text);
  return static_cast<int>(g_description.scan.instr_list.size());
}

// The tokens of a source as pass 1 reads them (letters folded to upper case, a comment
// taking the rest of its line), five 32-bit numbers each: line (from 0), first column
// and length in bytes of the line as written, class (TokenClass), and the value of a
// constant (0 for any other class). Returns the number of tokens.
EMSCRIPTEN_KEEPALIVE int z7_tokens(const char* data, int size) {
  const std::string source = bytes_of(data, size);
  std::vector<std::int32_t> out;
  z7::TextOut quiet;
  z7::Reporter rep(quiet);
  rep.record_and_continue();
  std::size_t line_start = 0;
  for (std::size_t line_number = 0; line_start <= source.size(); ++line_number) {
    std::size_t line_end = source.find('\n', line_start);
    if (line_end == std::string::npos) line_end = source.size();
    std::string line = source.substr(line_start, line_end - line_start);
    z7::uppercase_source(line);
    std::size_t pos = 0;
    while (true) {
      const std::string_view token = z7::next_token(line, pos);
      if (token.empty()) break;
      const std::size_t column = static_cast<std::size_t>(token.data() - line.data());
      const z7::TokenClass cls =
          z7::classify_token(token, g_description.scan.instr_list, rep, static_cast<std::int32_t>(line_number + 1));
      rep.error_flag = 0;
      const bool comment = cls == z7::TC_COMMENT;
      put_int(out, line_number);
      put_int(out, column);
      put_int(out, comment ? line.size() - column : token.size());
      put_int(out, static_cast<std::size_t>(cls));
      out.push_back(cls == z7::TC_CONSTANT ? z7::parse_constant(token, rep, 0).value_or(0) : 0);
      if (comment) break;
    }
    line_start = line_end + 1;
  }
  g_answer.assign(reinterpret_cast<const char*>(out.data()), out.size() * sizeof(std::int32_t));
  return static_cast<int>(out.size() / 5);
}

// The guide's line for a word of class `cls` that is no mnemonic (the word in UTF-8, the
// value of a constant), as UTF-8 text; "" when the guide has none. Returns its size.
EMSCRIPTEN_KEEPALIVE int z7_guide_line(int cls, int value, const char* data, int size) {
  g_answer = z7::tool::guide_line(static_cast<z7::TokenClass>(cls), bytes_of(data, size), value);
  return static_cast<int>(g_answer.size());
}

// The name of each token class that z7_tokens gives, as one JSON object: {"10":
// "instrucao", ...}.
EMSCRIPTEN_KEEPALIVE int z7_token_classes() {
  g_answer = "{";
  for (int c = z7::TC_INSTRUCTION; c <= z7::TC_NAME; ++c) {
    const std::string_view name = z7::token_class_name(static_cast<z7::TokenClass>(c));
    if (name.empty()) continue;
    if (g_answer.size() > 1) g_answer += ", ";
    g_answer += "\"" + std::to_string(c) + "\": ";
    append_json(g_answer, name);
  }
  g_answer += "}";
  return 0;
}

// Every instruction of the description, in its order, as one JSON array.
EMSCRIPTEN_KEEPALIVE int z7_describe() {
  const z7::DescriptionScan& scan = g_description.scan;
  g_answer = "[";
  std::size_t i = 0;
  for (const z7::InstrDef& def : scan.instr_list) {
    if (i != 0) g_answer += ",\n";
    append_instruction(g_answer, def, scan.instructions[i]);
    ++i;
  }
  g_answer += "]";
  return static_cast<int>(i);
}

// t7tool check of the description: its findings as one JSON array of {line, severity,
// text}. Returns 1 when one is an erro.
EMSCRIPTEN_KEEPALIVE int z7_check() {
  const std::vector<z7::tool::Finding> findings = z7::tool::check_description(g_description.text);
  g_answer = "[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const z7::tool::Finding& f = findings[i];
    if (i != 0) g_answer += ",\n";
    g_answer += "{\"line\": " + std::to_string(f.line) + ", \"severity\": \"";
    g_answer += z7::tool::severity_name(f.severity);
    g_answer += "\", \"text\": ";
    append_json(g_answer, z7::tool::accented(f.message));
    g_answer += "}";
  }
  g_answer += "]";
  return z7::tool::has_error(findings) ? 1 : 0;
}

// The passes run on a source: its code lines and DB lines with their source lines and
// addresses, and the symbol list (labels and memory words) in its order, as one JSON
// object. Returns 1 when a pass reported an
// error (the lists are then as far as the passes got), else 0.
EMSCRIPTEN_KEEPALIVE int z7_layout(const char* data, int size) {
  z7::TextOut quiet;
  z7::Reporter rep(quiet);
  z7::Assembly run;
  z7::run_passes(g_description.scan.instr_list, z7::SourceInput::text(bytes_of(data, size)), run, rep);
  auto lines = [](const z7::LineList& list, bool code) {
    std::string out = "[";
    for (const z7::SourceLine& line : list) {
      if (out.size() > 1) out += ",\n";
      out += "{\"line\": " + std::to_string(line.line_number) + ", \"address\": \"" + std::string(line.address) + "\"";
      if (code) out += ", \"code\": \"" + std::string(line.code) + "\"";
      out += ", \"text\": ";
      append_json(out, line.text());
      out += "}";
    }
    return out + "]";
  };
  g_answer = "{\"failed\": " + std::string(rep.failed() ? "true" : "false") +
             ", \"code\": " + lines(run.code_lines, true) + ", \"data\": " + lines(run.data_lines, false) +
             ", \"image\": [";
  // The HEX image's words, as the board receives them, and the DB words at their addresses.
  if (!rep.failed()) {
    std::vector<std::uint16_t> words;
    std::vector<std::int32_t> image_lines;
    z7::tool::image_of(run, words, image_lines);
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (k != 0) g_answer += ", ";
      g_answer += std::to_string(words[k]);
    }
  }
  g_answer += "], \"data_words\": [";
  bool first_word = true;
  for (const z7::sim::DataWord& w : z7::sim::data_words(run)) {
    if (!first_word) g_answer += ",\n";
    first_word = false;
    g_answer += "{\"address\": " + std::to_string(w.address) + ", \"word\": \"" + z7::hex_text(w.word, 4) +
                "\", \"line\": " + std::to_string(w.line) + ", \"label\": ";
    append_json(g_answer, w.label);
    g_answer += "}";
  }
  g_answer += "], \"symbols\": [";
  bool first = true;
  for (const z7::Symbol& s : run.symbol_list) {
    if (!first) g_answer += ",\n";
    first = false;
    g_answer += "{\"name\": ";
    append_json(g_answer, s.name);
    g_answer += ", \"address\": \"" + std::string(s.address) + "\", \"value\": \"" + std::string(s.value) + "\"}";
  }
  g_answer += "]}";
  return rep.failed() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* z7_answer_data() { return g_answer.data(); }
EMSCRIPTEN_KEEPALIVE int z7_answer_size() { return static_cast<int>(g_answer.size()); }

}  // extern "C"
