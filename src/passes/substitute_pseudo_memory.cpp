// Pass 2: resolves a name used as the first DB operand ("X: DB Y" or "X: DB #Y"). The
// line's label takes the named symbol's value (bare name) or address ("#" name), and the
// operand becomes "#" + those four digits + "H". Reads and rewrites all_lines, writes
// label values in symbol_list. Errors: 112, and 105/106 from classification.
#include "core/text.hpp"
#include "passes/passes.hpp"

namespace z7 {

namespace {

// The symbol that pass 1 made for the line's label definition. A label of the empty
// name may have merged into the first symbol at the line's address, which is then the
// line's label.
Symbol* line_label(SymbolList& symbol_list, std::string_view token, const SourceLine& line) {
  std::string_view name = token.substr(0, token.size() - 1);
  if (!name.empty()) {
    if (Symbol* s = symbol_list.find_symbol(name)) return s;
  }
  return symbol_list.find_symbol_at(line.address);
}

// Rebuilds a line that may have a name after DB into `rebuilt`, the name replaced and the
// line's label given its value. False after a report.
bool replace_db_name(const InstrList& instr_list, SourceLine& line, LineBuilder& rebuilt, std::string& replacement,
                     SymbolList& symbol_list, Reporter& rep) {
  rebuilt.start(line.text());
  Symbol* label = nullptr;
  LineTokens t(line.text(), line.shape(), instr_list, rep, line.line_number);
  while (t.next()) {
    std::string_view token = t.token;
    if (t.cls == TC_LABEL_DEF) {
      label = line_label(symbol_list, token, line);
    } else if (t.cls == TC_NAME && t.previous == TC_DB) {
      bool address_form = token.front() == '#';
      const Symbol* target = symbol_list.find_symbol(token.substr(address_form ? 1 : 0));
      if (target == nullptr) {
        rep.report(ERR_UNDECLARED_LABEL, t.place(), token);
        return false;
      }
      const std::string& digits = address_form ? target->address : target->value;
      replacement.assign("#").append(digits).append("H");
      if (label != nullptr) label->value = digits;
      token = replacement;
    }
    rebuilt.append(token, t.cls, t.previous);
  }
  // The tokens ran out, or classifying one reported an error.
  return !rep.failed();
}

}  // namespace

void substitute_pseudo_memory(const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list,
                              Reporter& rep) {
  rep.progress("\tSUBSTITUINDO PSEUDO MEMORIA...");
  LineBuilder rebuilt;
  std::string replacement;
  for (SourceLine& line : all_lines) {
    const LineShape shape = line.shape();
    // A line in normal form without a name after DB is left as it is.
    if (shape.normal() && !shape.has_name_after_db()) continue;
    const bool replaced = replace_db_name(instr_list, line, rebuilt, replacement, symbol_list, rep);
    if (!rep.keeps_going()) return;
    if (!replaced) {
      // When the pass goes on, the line is left out of the passes after this one, as an
      // empty line.
      line.set_text("", LineShape::empty_line().as_normal());
      continue;
    }
    rebuilt.finish(line);
  }
}

}  // namespace z7
