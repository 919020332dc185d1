// Pass 3: replaces every name operand left in all_lines by "#" + hexadecimal digits +
// "H" from the named symbol (address for "#NAME", value for a bare NAME), with fixed
// rules for the byte loads and the jumps, and routes the lines with an instruction to
// code_lines and the DB lines to data_lines. Errors: 112, 116 (jump too far), 105/106.
#include <array>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "passes/encoding.hpp"
#include "passes/passes.hpp"

namespace z7 {

namespace {

// Stores the replacement constant of a name token in `replacement`; false after an
// error was reported.
bool replacement_token(const LineTokens& t, std::string& replacement, std::string_view mnemonic, const SourceLine& line,
                       SymbolList& symbol_list, Reporter& rep) {
  const std::string_view token = t.token;
  bool address_form = token.front() == '#';
  std::string_view name = token.substr(address_form ? 1 : 0);
  const Symbol* target = symbol_list.find_symbol(name);
  if (target == nullptr) {
    rep.report(ERR_UNDECLARED_LABEL, t.place(), token);
    return false;
  }
  std::string source = address_form ? target->address : target->value;
  pad_hex(source, 4);
  replacement.clear();
  replacement.push_back('#');
  switch (reference_rule(mnemonic)) {
    case RefRule::LowByte: replacement.append(source, 2, 2); break;
    case RefRule::HighByte: replacement.append(source, 0, 2); break;
    case RefRule::Displacement: {
      std::int32_t d = jump_displacement(hex_value(target->address), hex_value(line.address));
      if (d < kMinJumpDisplacement || d > kMaxJumpDisplacement) {
        rep.report(ERR_RANGE_12, t.place(), format_number(d, 16));
        return false;
      }
      append_displacement_digits(d, replacement);
      break;
    }
    case RefRule::Word: replacement.append(source); break;
  }
  replacement.push_back('H');
  return true;
}

// Sends a line with an instruction to code_lines, else a DB line to data_lines, each
// with its shape.
void route_line(const SourceLine& line, bool has_instruction, bool has_db, LineList& code_lines, LineList& data_lines) {
  if (has_instruction) {
    code_lines.copy_line(line);
  } else if (has_db) {
    data_lines.add_line(line.text(), line.line_number, line.address, line.shape());
  }
}

// What a line with names holds: whether it has an instruction and a DB, which decide its
// route.
struct Route {
  bool has_instruction = false;
  bool has_db = false;
};

// Rebuilds a line with its names replaced into `rebuilt`, and tells its route. False after
// a report, with the route as far as the line was read.
bool replace_names(const InstrList& instr_list, const SourceLine& line, LineBuilder& rebuilt, std::string& replacement,
                   SymbolList& symbol_list, Route& route, Reporter& rep) {
  rebuilt.start(line.text());
  std::string_view mnemonic;  // a view into line.text(), read only during the walk
  LineTokens t(line.text(), line.shape(), instr_list, rep, line.line_number);
  while (t.next()) {
    std::string_view token = t.token;
    if (t.cls == TC_INSTRUCTION) {
      mnemonic = token;
      route.has_instruction = true;
    } else if (t.cls == TC_DB) {
      route.has_db = true;
    } else if (t.cls == TC_NAME) {
      if (!replacement_token(t, replacement, mnemonic, line, symbol_list, rep)) return false;
      token = replacement;
    }
    rebuilt.append(token, t.cls, t.previous);
  }
  // The tokens ran out, or classifying one reported an error.
  return !rep.failed();
}

}  // namespace

std::int32_t jump_displacement(std::int32_t target, std::int32_t here) {
  std::int32_t d = (target - here - 1) & 0xFFFF;
  return d >= 0x8000 ? d - 0x10000 : d;
}

std::uint16_t jump_target(std::int64_t here, std::int64_t displacement) {
  return static_cast<std::uint16_t>((here + 1 + displacement) & 0xFFFF);
}

std::int64_t field_displacement(std::int64_t value, int width) {
  std::int64_t span = std::int64_t{1} << (4 * width);
  std::int64_t d = value & (span - 1);
  return d >= span / 2 ? d - span : d;
}

void substitute_labels(const InstrList& instr_list, LineList& all_lines, LineList& code_lines, LineList& data_lines,
                       SymbolList& symbol_list, Reporter& rep) {
  rep.progress("\tSUBSTITUINDO LABELs...");
  LineBuilder rebuilt;
  std::string replacement;
  for (SourceLine& line : all_lines) {
    const LineShape shape = line.shape();
    // A line in normal form without a name keeps its text: only its route is needed.
    if (shape.normal() && !shape.contains(TC_NAME)) {
      route_line(line, shape.contains(TC_INSTRUCTION), shape.contains(TC_DB), code_lines, data_lines);
      continue;
    }
    Route route;
    const bool replaced = replace_names(instr_list, line, rebuilt, replacement, symbol_list, route, rep);
    if (!rep.keeps_going()) return;
    if (replaced) {
      rebuilt.finish(line);
    } else {
      // When the pass goes on, the line keeps its route as an empty line, so that
      // code_lines keeps its count of code lines.
      line.set_text("", LineShape::empty_line().as_normal());
    }
    route_line(line, route.has_instruction, route.has_db, code_lines, data_lines);
  }
}

}  // namespace z7
