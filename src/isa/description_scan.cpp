// Walks a description the way the loader does, with the same text layer, and keeps what
// the loader forgets: line numbers, all tokens of each instruction line, the lines it
// skips, open blocks. Reads the description text; writes a DescriptionScan (with the
// loader's own InstrList).
#include "isa/description_scan.hpp"

#include <cassert>

#include "core/text.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"

namespace z7 {

std::vector<std::string> line_tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  std::size_t pos = 0;
  while (next_token(line, pos, token) != 0) tokens.push_back(token);
  return tokens;
}

bool is_integer_text(std::string_view token) {
  std::size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  if (i == token.size()) return false;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
  }
  return true;
}

bool looks_like_instruction(const std::vector<std::string>& tokens) {
  constexpr std::size_t kFieldCount = 19;
  if (tokens.size() < kFieldCount) return false;
  const std::string& name = tokens[0];
  if (name.empty() || name.front() < 'A' || name.front() > 'Z') return false;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') return false;
  }
  for (std::size_t k = 2; k <= 6; ++k) {
    if (!is_integer_text(tokens[k])) return false;
  }
  return true;
}

namespace {

bool first_token_is(const std::string& line, std::string_view marker) {
  std::string token;
  std::size_t pos = 0;
  next_token(line, pos, token);
  return token == marker;
}

}  // namespace

DescriptionScan scan_description(const std::string& text) {
  DescriptionScan scan;
  LineReader reader(text);
  std::string line;
  auto next_line = [&]() {
    if (fetch_line(line, reader) != 0) return false;
    ++scan.line_count;
    return true;
  };

  while (!scan.inst_found && next_line()) {
    scan.inst_found = first_token_is(line, "$INST");
    if (!scan.inst_found) scan.preamble.push_back(TextLine{scan.line_count, line});
  }
  if (scan.inst_found) {
    while (next_line() && !first_token_is(line, "$ENDINST")) {
      ScannedInstruction instr{scan.line_count, line_tokens(line), {}, false};
      bool swallowed = false;
      while (!instr.block_closed && next_line()) {
        instr.block_closed = first_token_is(line, "$ENDFLAGS");
        if (instr.block_closed) break;
        swallowed = swallowed || looks_like_instruction(line_tokens(line));
        if (!swallowed) ++instr.own_flag_lines;
        instr.flag_lines.push_back(TextLine{scan.line_count, line});
      }
      scan.instructions.push_back(std::move(instr));
      if (!scan.instructions.back().block_closed) break;
    }
  }

  load_instruction_set_text(scan.instr_list, text);
  // Both walks read the same lines with the same text layer, so they meet the same
  // instruction lines.
  assert(scan.instr_list.size() == scan.instructions.size());
  return scan;
}

}  // namespace z7
