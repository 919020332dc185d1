// Pass 1: reads the source (a file or a text), uppercases and tokenizes each line, checks
// the order of its tokens, its operand counts and the section directives, keeps the location
// counter, defines labels with the first DB value, and stores every line with content in
// all_lines in normal form. Ends by turning the decimal symbol addresses into four hexadecimal digits.
// Errors: open failure, read failure, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 117.
#include <cstdint>
#include <cstring>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "passes/passes.hpp"
#include "passes/words.hpp"

namespace z7 {

namespace {

struct LineState {
  std::int32_t line_start_address = 0;
  bool instruction_seen = false;
  std::int32_t expected_registers = 0;
  std::int32_t expected_constants = 0;
  std::int32_t label_flag = 0;
  std::int32_t registers = 0;
  std::int32_t constants = 0;
  // The symbol that this line's label definition appended or merged into.
  Symbol* label = nullptr;
  // The line's instruction token, which the count check is about.
  std::string_view instruction_token;
};

// The location counter stays within the 64K-word address space: it wraps modulo
// 0x10000 as it moves, so the decimal address texts of the pass have one spelling per
// address (a ":" label merges by address text while the pass runs).
std::int32_t wrap_address(std::int64_t address) {
  return static_cast<std::int32_t>(((address % 0x10000) + 0x10000) % 0x10000);
}

std::int32_t wrap_add(std::int32_t a, std::int32_t b) { return wrap_address(std::int64_t{a} + b); }

// Letters "a".."z" only; the bytes from 0x80 up (Windows-1252 letters) stay as they are.
// Eight bytes at a time: in each byte of the word, bit 7 of x + (0x80 - 'a') is set when
// the low seven bits x are at least 'a', bit 7 of x + (0x7F - 'z') when they are above
// 'z' (neither sum carries into the next byte); a letter loses bit 5 (0x20).
inline void uppercase(std::string& line) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  char* p = line.data();
  std::size_t n = line.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const std::uint64_t x = w & ~kHigh;
    const std::uint64_t from_a = x + (0x80 - 'a') * kOnes;
    const std::uint64_t above_z = x + (0x7F - 'z') * kOnes;
    const std::uint64_t letters = from_a & ~above_z & ~w & kHigh;
    w ^= letters >> 2;
    std::memcpy(p, &w, sizeof w);
  }
  for (; n > 0; ++p, --n) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

// The position rule of the current class: which classes may stand directly before it.
bool position_allowed(TokenClass current, TokenClass previous, int& code) {
  auto any_of = [previous](std::initializer_list<TokenClass> allowed) {
    for (TokenClass c : allowed) {
      if (c == previous) return true;
    }
    return false;
  };
  switch (current) {
    case TC_DB: code = ERR_DB_WITHOUT_LABEL; return any_of({TC_LABEL_DEF});
    case TC_REGISTER: code = ERR_BAD_FORMAT; return any_of({TC_INSTRUCTION, TC_REGISTER});
    case TC_LABEL_DEF: code = ERR_LABEL_POSITION; return any_of({TC_LINE_START});
    case TC_CONSTANT:
      code = ERR_CONST_POSITION;
      return any_of({TC_INSTRUCTION, TC_REGISTER, TC_CONSTANT, TC_ORG, TC_DB, TC_NAME});
    case TC_INSTRUCTION: code = ERR_INSTR_POSITION; return any_of({TC_LINE_START, TC_LABEL_DEF});
    case TC_NAME: code = ERR_BAD_FORMAT; return any_of({TC_INSTRUCTION, TC_REGISTER, TC_CONSTANT, TC_DB, TC_NAME});
    default: return true;
  }
}

// False after the report of a token that may not follow the one before it.
bool check_position(const LineTokens& t, Reporter& rep) {
  int code = 0;
  if (position_allowed(t.cls, t.previous, code)) return true;
  rep.report(code, t.place(), t.token);
  return false;
}

// Marks a section directive as seen; the error of one out of its order, 0 for none.
int section_order(std::string_view token, SectionMarks& marks) {
  if (token == ".CODE") {
    if (marks.code) return ERR_DUP_DIRECTIVE;
    marks.code = 1;
  } else if (token == ".ENDCODE") {
    if (marks.endcode) return ERR_DUP_DIRECTIVE;
    if (!marks.code) return ERR_ENDCODE_BEFORE_CODE;
    marks.endcode = 1;
  } else if (token == ".DATA") {
    if (marks.data) return ERR_DUP_DIRECTIVE;
    marks.data = 1;
  } else if (token == ".ENDDATA") {
    if (marks.enddata) return ERR_DUP_DIRECTIVE;
    if (!marks.data) return ERR_ENDDATA_BEFORE_DATA;
    marks.enddata = 1;
  }
  return 0;
}

// False after the report of a section directive out of its order.
bool section_directive(const LineTokens& t, SectionMarks& marks, Reporter& rep) {
  const int code = section_order(t.token, marks);
  if (code == 0) return true;
  rep.report(code, t.place(), t.token);
  return false;
}

// The symbol of a label definition, or null after the report of a name defined before.
Symbol* define_label(const LineTokens& t, SymbolList& symbol_list, std::int32_t address, Reporter& rep) {
  std::string_view name = t.token.substr(0, t.token.size() - 1);
  if (symbol_list.find_symbol(name) != nullptr) {
    rep.report(ERR_DUP_LABEL, t.place(), name);
    return nullptr;
  }
  SmallText decimal;
  format_number(address, decimal, 10);
  return &symbol_list.add_symbol(name, std::move(decimal), "0000");
}

// The first DB value becomes the label's; false after the report of one outside a word.
bool store_db_value(Symbol* label, const LineTokens& t, Reporter& rep) {
  std::int32_t value = parse_constant(t.token, rep, t.place()).value_or(0);
  if (!fits_word(value)) {
    rep.report(ERR_RANGE_16, t.place(), format_number(value, 16));
    return false;
  }
  if (label != nullptr) label->value = hex_text(value, 4);
  return true;
}

// Addresses are decimal while the pass runs and four hexadecimal digits after it. The
// symbols' decimal texts are read while the pass runs (a ":" label merges into the symbol
// whose address text is its own) and are converted at its end; a line's address is read
// by nobody before the end, so the line is stored with its final text at once, and only
// a pass that stops at an error spells the stored addresses in decimal again.
void convert_addresses(SymbolList& symbol_list) {
  for (Symbol& s : symbol_list) s.address = address_text(decimal_prefix(s.address));
  symbol_list.reindex_addresses();
}

void respell_line_addresses_decimal(LineList& all_lines) {
  for (SourceLine& l : all_lines) format_number(static_cast<std::int32_t>(hex_value(l.address)), l.address, 10);
}

// The operand counts of the line's instruction, checked when the tokens run out or a
// comment begins; the text is the whole line as read, and the report stands at the
// mnemonic. False after the report.
bool check_counts(const LineState& st, std::string_view source_line, Reporter& rep, std::int32_t line) {
  if (st.instruction_seen && (st.registers != st.expected_registers || st.constants != st.expected_constants)) {
    const auto offset = static_cast<std::int32_t>(st.instruction_token.data() - source_line.data());
    rep.report(ERR_BAD_FORMAT, Place::as_read(line, offset), source_line);
    return false;
  }
  return true;
}

// What the pass carries from line to line.
struct Reading {
  const InstrList& instr_list;
  SymbolList& symbol_list;
  SectionMarks& marks;
  Reporter& rep;
  std::int32_t location_counter = 0;
};

// Reads one line's tokens up to its end or its comment: moves the location counter, enters
// the line's label, keeps the section marks, checks where each token stands and the
// operand counts, and appends the tokens to `rebuilt_line`. False after a report: the line
// ends at the error, stored as far as it was read, and the counter has moved as far.
bool read_line(std::string_view source_line, std::int32_t line_number, LineState& st, LineBuilder& rebuilt_line,
               Reading& r) {
  Reporter& rep = r.rep;
  LineTokens t(source_line, r.instr_list, rep, line_number);
  while (t.next()) {
    const std::string_view token = t.token;
    bool ok = true;
    switch (t.cls) {
      case TC_INSTRUCTION: {
        if (drops_label_definition(t.cls, t.previous)) rebuilt_line.clear();
        const InstrDef* def = t.instruction;
        st.instruction_seen = true;
        st.instruction_token = token;
        st.expected_registers = def->Reg;
        st.expected_constants = def->Const;
        st.label_flag = def->Label;
        r.location_counter = wrap_add(r.location_counter, def->Palvras);
        break;
      }
      case TC_REGISTER: ++st.registers; break;
      case TC_CONSTANT:
        if (t.previous == TC_ORG) {
          // A token of this class is a number: its value is there.
          r.location_counter = wrap_address(parse_constant(token, rep, t.place()).value_or(0));
        } else if (t.previous == TC_DB) {
          ok = store_db_value(st.label, t, rep);
          r.location_counter = wrap_add(r.location_counter, 1);
        } else if (t.previous == TC_CONSTANT || t.previous == TC_NAME) {
          r.location_counter = wrap_add(r.location_counter, 1);
        }
        ++st.constants;
        break;
      case TC_LABEL_DEF:
        st.label = define_label(t, r.symbol_list, st.line_start_address, rep);
        ok = st.label != nullptr;
        break;
      case TC_DIRECTIVE: ok = section_directive(t, r.marks, rep); break;
      case TC_COMMENT: ok = check_counts(st, source_line, rep, line_number); break;
      case TC_NAME:
        if (t.previous == TC_DB || t.previous == TC_CONSTANT || t.previous == TC_NAME) {
          r.location_counter = wrap_add(r.location_counter, 1);
        }
        if (st.label_flag != 0) ++st.constants;
        break;
      default: break;
    }
    if (!ok || !check_position(t, rep)) return false;
    // A comment ends the line: the rest is not read.
    if (t.cls == TC_COMMENT) return true;
    rebuilt_line.append(token, t.cls, t.previous);
  }
  // The tokens ran out, or classifying one reported an error.
  if (rep.failed()) return false;
  return check_counts(st, source_line, rep, line_number);
}

void read_lines(LineReader& reader, Reading& r, LineList& all_lines) {
  std::int32_t line_number = 0;
  std::string source_line;
  LineBuilder rebuilt_line;
  while (fetch_line(source_line, reader) == 0) {
    ++line_number;
    LineState st;
    st.line_start_address = r.location_counter;
    uppercase(source_line);
    rebuilt_line.start(source_line);
    // A line that fails is stored as far as it was read, when the pass goes on.
    read_line(source_line, line_number, st, rebuilt_line, r);
    if (!r.rep.keeps_going()) return;
    if (!rebuilt_line.empty()) {
      const LineShape shape = rebuilt_line.shape();
      all_lines.add_line(rebuilt_line.result(), line_number, address_text(st.line_start_address), shape);
    }
  }
}

void preprocess_lines(LineReader& reader, const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list,
                      SectionMarks& marks, Reporter& rep) {
  Reading r{instr_list, symbol_list, marks, rep};
  read_lines(reader, r, all_lines);
  if (rep.failed()) return respell_line_addresses_decimal(all_lines);
  convert_addresses(symbol_list);
}

}  // namespace

void uppercase_source(std::string& line) { uppercase(line); }

std::string address_text(std::int64_t address) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto wrapped = static_cast<std::uint32_t>(((address % 0x10000) + 0x10000) % 0x10000);
  const char text[4] = {kDigits[wrapped >> 12], kDigits[(wrapped >> 8) & 0xF], kDigits[(wrapped >> 4) & 0xF],
                        kDigits[wrapped & 0xF]};
  return std::string(text, sizeof text);
}

void preprocess(SourceInput source, const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list,
                SectionMarks& marks, Reporter& rep) {
  marks = SectionMarks{};
  rep.progress("\tPRE PROCESSANDO...");
  if (source.in_memory) {
    LineReader reader(std::move(source.content));
    return preprocess_lines(reader, instr_list, all_lines, symbol_list, marks, rep);
  }
  FilePtr file = rep.open(source.name, "r");
  if (!file) return;
  LineReader reader(file.get());
  preprocess_lines(reader, instr_list, all_lines, symbol_list, marks, rep);
  // A read error ends the lines as the end of the file would; the run stops at it.
  if (!rep.failed()) check_read(reader, rep.debug_mode, source.name, rep);
}

}  // namespace z7
