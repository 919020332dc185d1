// Compiles the effect lines of a description: the definitions above "$INST" (NAME = value,
// shared by every instruction) and, per instruction, its "efeito:" flag lines, into postfix
// programs with every name resolved (slots by the ord1..ord4 names). Reads a
// DescriptionScan; writes an EffectSet with the problems at their lines. Nothing here
// recurses: expressions go through an operator stack, blocks and if/else through a stack
// of open statements.
#include "sim/effects.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "isa/load_instruction_set.hpp"
#include "passes/code_template.hpp"

// The grammar of the effect lines (the text after "efeito:"; "//" comments out the rest of
// a line). An instruction's lines are read as one program, a definition is one line above
// $INST. Each rule stands again above the function that reads it.
//
//   effect     = { statement | ";" | newline }
//   statement  = "{" { statement | ";" | newline } "}"
//              | "if" expression statement [ { ";" | newline } "else" statement ]
//              | "halt" | "data" | simple
//   simple     = target "=" expression [ flags ] | expression flags
//   target     = index "[" expression "]" | PC | SP | Z | N | C | V | local
//   flags      = "flags" letters { [ "," ] letters }          letters: some of Z N C V
//   expression = unary { infix unary }
//   unary      = { prefix } ( "-" number | operand )
//   operand    = number | name | "(" expression ")" | index "[" expression "]"
//              | function "(" expression { "," expression } ")"
//   definition = name "=" expression
//
// prefix, infix (with its precedence), index and function are the symbols of kOperations
// (effects.hpp); a number is read by number_value, a name is a slot, a definition, a local
// or a name of the machine.

namespace z7::sim {

namespace {

// No effect a teacher writes comes near this; definitions that use each other twice over
// would otherwise grow without bound.
constexpr std::size_t kMaxCode = 4096;

enum class Tok : std::uint8_t { Number, Name, Op, Newline, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;
  std::uint32_t value = 0;  // a number's value
  std::int32_t line = 0;
};

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The digits in `base`, or nothing when one is not of the base, none is there or the
// value needs more than 16 bits (then `too_big`).
std::optional<std::uint32_t> digits_value(std::string_view digits, int base, bool& too_big) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : digits) {
    int d = digit_value(c);
    if (d < 0 || d >= base) return std::nullopt;
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    if (v > 0xFFFF) too_big = true;
    if (too_big) v = 0x10000;
  }
  return v;
}

// A number: decimal, hexadecimal with a final H, binary with a final B, as the source
// language writes them, or hexadecimal after 0x, which the source language does not take:
// there #0x1F is a label nobody declared, and lint calls it a slip, with #1FH in its ajuda.
// Effect lines take it because their writers are teachers, who write the rest of the
// notation as C (its operators and their precedence), and z7ari never reads these lines:
// no program of a student depends on the form.
std::optional<std::uint32_t> number_value(std::string_view text, bool& too_big) {
  const char last = text.back();
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return digits_value(text.substr(2), 16, too_big);
  }
  if (last == 'H' || last == 'h') return digits_value(text.substr(0, text.size() - 1), 16, too_big);
  if (last == 'B' || last == 'b') {
    if (auto v = digits_value(text.substr(0, text.size() - 1), 2, too_big)) return v;
  }
  return digits_value(text, 10, too_big);
}

std::string shown_char(char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b < 0x7F) return std::string("'") + c + "'";
  return std::string("\\x") + kHex[b >> 4] + kHex[b & 0xF];
}

// What groups and separates in an effect line; the operators are the symbols of
// kOperations.
constexpr std::string_view kPunctuation[] = {"(", ")", "[", "]", "{", "}", ",", ";", "="};

// The longest operator or punctuation that `text` begins with ("<=" rather than "<"), or ""
// when none.
std::string_view operator_at(std::string_view text) {
  std::string_view longest;
  const auto consider = [&](std::string_view symbol) {
    if (symbol.size() > longest.size() && text.substr(0, symbol.size()) == symbol) longest = symbol;
  };
  for (const Operation& o : kOperations) {
    if (o.written == Written::Prefix || o.written == Written::Infix) consider(o.symbol);
  }
  for (std::string_view p : kPunctuation) consider(p);
  return longest;
}

// The tokens of one effect line (the text after its marker), then a Newline token. Returns
// the first lexical error, if any.
std::optional<std::string> lex_line(std::string_view text, std::int32_t line, std::vector<Token>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') break;  // a comment to the end of the line
    Token t;
    t.line = line;
    if (is_digit(c) || is_name_start(c)) {
      std::size_t j = i;
      while (j < text.size() && is_name_char(text[j])) ++j;
      t.text = std::string(text.substr(i, j - i));
      if (is_digit(c)) {
        bool too_big = false;
        std::optional<std::uint32_t> v = number_value(t.text, too_big);
        if (!v) return "numero invalido: " + t.text + " (decimal, com H no fim em hexadecimal, com B em binario)";
        if (too_big) return "numero grande demais: " + t.text + " (uma palavra vai de 0 a 65535, FFFFH)";
        t.kind = Tok::Number;
        t.value = *v;
      } else {
        t.kind = Tok::Name;
      }
      out.push_back(std::move(t));
      i = j;
      continue;
    }
    const std::string_view op = operator_at(text.substr(i));
    if (op.empty()) return "caractere inesperado " + shown_char(c);
    t.kind = Tok::Op;
    t.text = std::string(op);
    out.push_back(std::move(t));
    i += op.size();
  }
  Token end;
  end.kind = Tok::Newline;
  end.line = line;
  out.push_back(std::move(end));
  return std::nullopt;
}

// The text of a flag line after the effect marker, or nothing when it is no effect line.
std::optional<std::string_view> effect_text(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (line.substr(i, kEffectMarker.size()) != kEffectMarker) return std::nullopt;
  return line.substr(i + kEffectMarker.size());
}

// A line that looks meant as an effect line but does not carry the marker as written.
bool looks_like_effect(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string head;
  for (std::size_t j = i; j < line.size() && j < i + 6; ++j) {
    char c = line[j];
    head += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return head == "efeito";
}

bool is_keyword(std::string_view name) {
  return name == "if" || name == "else" || name == "halt" || name == "data" || name == "flags";
}

// The operation written `symbol` in the way `written`, or nothing.
std::optional<Code> written_as(std::string_view symbol, Written written) {
  for (std::size_t i = 0; i < std::size(kOperations); ++i) {
    if (kOperations[i].written == written && kOperations[i].symbol == symbol) return static_cast<Code>(i);
  }
  return std::nullopt;
}

// The names the machine gives: they win over slot names.
std::optional<EffectOp> machine_name(std::string_view name) {
  if (std::optional<Code> code = written_as(name, Written::MachineName)) return EffectOp{*code, 0};
  for (int f = 0; f < 4; ++f) {
    if (name.size() == 1 && name[0] == kFlagNames[f]) return EffectOp{Code::Flag, f};
  }
  return std::nullopt;
}

// R[..], M[..], IN[..], OUT[..]
std::optional<Code> indexed_name(std::string_view name) {
  if (std::optional<Code> code = written_as(name, Written::Index)) return code;
  return written_as(name, Written::Target);
}

std::optional<Code> function_named(std::string_view name) { return written_as(name, Written::Call); }

bool is_reserved(std::string_view name) {
  return is_keyword(name) || machine_name(name) || indexed_name(name) || function_named(name);
}

// How a message names the operation a value comes from.
std::string value_text(Code code) {
  const Operation& o = operation(code);
  switch (o.written) {
    case Written::Prefix:
    case Written::Infix:
    case Written::Call: return std::string(o.symbol);
    case Written::Index: return std::string(o.symbol) + "[...]";
    default: return "um valor simples";
  }
}

// A definition of the preamble: its code, in which the names it does not know are left
// for the instruction that uses it to resolve as its slots.
struct Definition {
  std::string name;
  std::int32_t line = 0;
  std::vector<EffectOp> code;  // Code::Name args index `names`
  std::vector<std::string> names;
  bool slot_like = false;  // a slot or slots joined: it may stand beside ":"
};

// The definitions of the preamble in file order, found by name through a hash: a
// description of many definitions compiles in time linear in its length. A name is
// defined once (a second definition is refused), so the one found is the first.
class Definitions {
 public:
  const Definition* find(const std::string& name) const {
    const auto at = index_.find(name);
    return at == index_.end() ? nullptr : &list_[at->second];
  }
  void add(Definition d) {
    index_.emplace(d.name, list_.size());
    list_.push_back(std::move(d));
  }

 private:
  std::vector<Definition> list_;
  std::unordered_map<std::string, std::size_t> index_;
};

struct ParseError {
  std::int32_t line;
  std::string text;
};

// Compiles one token stream: an instruction's effect (def set) or a definition (def null).
class Compiler {
 public:
  Compiler(const Definitions& definitions, const InstrDef* def, std::vector<Token> tokens)
      : definitions_(definitions), def_(def), tokens_(std::move(tokens)) {}

  // An instruction's statements.
  void compile_effect();
  // "NAME = value" of the preamble, into `out`.
  void compile_definition(Definition& out);

  std::vector<ParseError> errors;
  bool data = false;
  std::vector<EffectOp> code;
  std::vector<std::string> locals;
  std::vector<std::string> names;          // Code::Name and Code::Unknown args
  std::vector<std::string> machine_names;  // the names of the machine it reads or writes

 private:
  struct Pending {
    enum Kind : std::uint8_t { Binary, Unary, Paren, Call, Index } kind;
    Code code;
    int precedence;
    int args;      // Call: commas seen + 1
    int expected;  // Call: how many it takes
  };
  struct Open {
    enum Kind : std::uint8_t { Block, Then, Else } kind;
    std::size_t patch;  // Then: its JumpIfZero; Else: its Jump
    std::int32_t line;
  };

  const Token& peek(std::size_t ahead = 0) const {
    std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  void advance() {
    if (pos_ + 1 < tokens_.size()) ++pos_;
  }
  bool at_op(std::string_view text, std::size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Op && t.text == text;
  }
  bool at_name(std::string_view text) const { return peek().kind == Tok::Name && peek().text == text; }
  bool at_separator() const { return peek().kind == Tok::Newline || at_op(";"); }
  bool at_statement_end() const { return at_separator() || at_op("}") || at_name("else") || peek().kind == Tok::End; }

  bool fail(std::string text) {
    if (!failed_line_ || *failed_line_ != peek().line) errors.push_back(ParseError{peek().line, std::move(text)});
    failed_line_ = peek().line;
    return false;
  }
  void emit(Code c, std::int32_t arg = 0) { code.push_back(EffectOp{c, arg}); }
  bool too_big() const { return code.size() > kMaxCode; }

  bool expression();
  bool operand();
  bool close_pending(Pending& p);
  bool emit_pending(const Pending& p);
  bool simple_statement();
  bool reads_known_values(std::size_t start);
  bool flag_list(int& mask);
  void complete_statement();
  void skip_to_line_end();
  std::string slot_name(int slot) const;
  std::string slots_text() const;

  const Definitions& definitions_;
  const InstrDef* def_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  std::vector<Pending> pending_;
  std::vector<bool> slot_like_;  // per value of the expression being read
  std::vector<Open> open_;
  bool awaiting_body_ = false;
  std::optional<std::int32_t> failed_line_;
  std::optional<std::string> lone_definition_;  // the expression read was one definition
};

// "ADD tem os slots OP RD RS F"
std::string Compiler::slots_text() const {
  std::string text = def_->Nome;
  text += " tem os slots ";
  text += def_->ord1 + " " + def_->ord2;
  text += " " + def_->ord3 + " " + def_->ord4;
  return text;
}

std::string Compiler::slot_name(int slot) const {
  const std::array<const std::string*, 4> ord{&def_->ord1, &def_->ord2, &def_->ord3, &def_->ord4};
  return *ord[static_cast<std::size_t>(slot)];
}

// operand = number | name | "(" expression ")" | index "[" expression "]"
//         | function "(" expression { "," expression } ")"
// A number or a name; an index or a function only opens a pending entry here, and
// expression() reads a paren.
bool Compiler::operand() {
  lone_definition_.reset();
  const Token& t = peek();
  if (t.kind == Tok::Number) {
    emit(Code::Const, static_cast<std::int32_t>(t.value));
    slot_like_.push_back(false);
    advance();
    return true;
  }
  const std::string name = t.text;
  if (is_keyword(name)) return fail("esperava um valor e veio " + name);
  if (std::optional<Code> indexed = indexed_name(name); indexed && at_op("[", 1)) {
    machine_names.push_back(name);
    pending_.push_back(Pending{Pending::Index, *indexed, 0, 0, 0});
    advance();
    advance();
    return true;
  }
  if (std::optional<Code> f = function_named(name); f && at_op("(", 1)) {
    pending_.push_back(Pending{Pending::Call, *f, 0, 1, operation(*f).pops});
    advance();
    advance();
    return true;
  }
  if (std::optional<EffectOp> m = machine_name(name)) {
    machine_names.push_back(name);
    code.push_back(*m);
    slot_like_.push_back(false);
  } else if (int slot = def_ != nullptr ? find_slot(*def_, name) : -1; slot >= 0) {
    emit(Code::Slot, slot);
    slot_like_.push_back(true);
  } else if (const Definition* d = definitions_.find(name); d != nullptr) {
    // The definition's code in place, its slot names resolved here.
    for (const EffectOp& op : d->code) {
      if (op.code != Code::Name) {
        code.push_back(op);
        continue;
      }
      const std::string& slot_text = d->names[static_cast<std::size_t>(op.arg)];
      if (def_ == nullptr) {
        auto at = std::find(names.begin(), names.end(), slot_text);
        if (at == names.end()) at = names.insert(names.end(), slot_text);
        emit(Code::Name, static_cast<std::int32_t>(at - names.begin()));
      } else if (int s = find_slot(*def_, slot_text); s >= 0) {
        emit(Code::Slot, s);
      } else {
        std::string text = name;
        text += " (definido na linha " + std::to_string(d->line) + ") usa " + slot_text;
        text += ", que nao e slot de " + def_->Nome + " (" + slots_text() + ")";
        return fail(text);
      }
    }
    if (too_big()) return fail("o efeito fica grande demais com " + name);
    slot_like_.push_back(d->slot_like);
    lone_definition_ = name;
  } else if (auto l = std::find(locals.begin(), locals.end(), name); l != locals.end()) {
    emit(Code::Local, static_cast<std::int32_t>(l - locals.begin()));
    slot_like_.push_back(false);
  } else if (indexed_name(name)) {
    return fail(name + " se usa com um indice: " + name + "[...]");
  } else if (function_named(name)) {
    return fail(name + " e uma funcao: " + name + "(...)");
  } else {
    // A definition leaves it to the instruction; an instruction may be naming a local.
    auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) at = names.insert(names.end(), name);
    emit(def_ == nullptr ? Code::Name : Code::Unknown, static_cast<std::int32_t>(at - names.begin()));
    slot_like_.push_back(def_ == nullptr);
  }
  advance();
  return true;
}

bool Compiler::emit_pending(const Pending& p) {
  const int n = p.kind == Pending::Binary ? 2 : p.kind == Pending::Call ? p.args : 1;
  // expression() emits an operator only once its values are there; this holds it to that.
  if (static_cast<int>(slot_like_.size()) < n) return fail("falta um valor");
  bool all_slots = true;
  for (int i = 0; i < n; ++i) {
    all_slots = all_slots && slot_like_.back();
    slot_like_.pop_back();
  }
  if (p.code == Code::Cat && !all_slots) return fail("':' junta nomes de slots, como KH:KL");
  if (operation(p.code).of_sum) {
    if (operation(code.back().code).flags != FlagKind::Sum) {
      return fail(value_text(p.code) + "(...) precisa de uma soma ou subtracao, como " + value_text(p.code) +
                  "(R[RD] + R[RS])");
    }
  }
  lone_definition_.reset();
  emit(p.code);
  slot_like_.push_back(p.code == Code::Cat);
  return !too_big() || fail("o efeito fica grande demais");
}

// Pops the pending operators down to the innermost paren, call or index, and closes it
// with `p`'s own rule (")" for a paren or call, "]" for an index).
bool Compiler::close_pending(Pending& closer) {
  while (!pending_.empty()) {
    Pending top = pending_.back();
    pending_.pop_back();
    if (top.kind == Pending::Binary || top.kind == Pending::Unary) {
      if (!emit_pending(top)) return false;
      continue;
    }
    if (closer.kind == Pending::Index) {
      if (top.kind != Pending::Index) return fail("falta ')' antes de ']'");
      return emit_pending(top);
    }
    if (top.kind == Pending::Index) return fail("falta ']' antes de ')'");
    if (top.kind == Pending::Call) {
      if (top.args != top.expected) {
        return fail(value_text(top.code) + " precisa de " + std::to_string(top.expected) +
                    (top.expected == 1 ? " valor" : " valores") + ", e nao " + std::to_string(top.args));
      }
      return emit_pending(top);
    }
    return true;  // a paren
  }
  return fail(closer.kind == Pending::Index ? "']' sem '['" : "')' sem '('");
}

// expression = unary { infix unary }
// unary      = { prefix } ( "-" number | operand )
// One expression, up to the first token that cannot continue it.
bool Compiler::expression() {
  lone_definition_.reset();
  pending_.clear();
  slot_like_.clear();
  bool want_operand = true;
  for (;;) {
    const Token& t = peek();
    if (want_operand) {
      if (t.kind == Tok::Number || t.kind == Tok::Name) {
        const std::size_t before = pending_.size();
        if (!operand()) return false;
        want_operand = pending_.size() != before;  // a bracket or a call waits for its inside
        continue;
      }
      if (t.kind == Tok::Op && t.text == "(") {
        pending_.push_back(Pending{Pending::Paren, Code::Const, 0, 0, 0});
        advance();
        continue;
      }
      if (t.kind == Tok::Op && t.text == "-" && peek(1).kind == Tok::Number) {
        // "-N" is the negative number itself, -N read with sign and without (0 + -32768 is
        // -32768, V 0); -(N) negates the word N instead, which reads N - 65536 with sign
        // from 8000H up (-(8000H) is 32768, V 1).
        advance();
        lone_definition_.reset();
        const auto n = static_cast<std::int32_t>(peek().value);
        if (n == 0) {
          emit(Code::Const, 0);
        } else {
          emit(Code::Negative, -n);
        }
        slot_like_.push_back(false);
        advance();
        want_operand = false;
        continue;
      }
      if (std::optional<Code> prefix = t.kind == Tok::Op ? written_as(t.text, Written::Prefix) : std::nullopt) {
        pending_.push_back(Pending{Pending::Unary, *prefix, operation(*prefix).precedence, 0, 0});
        advance();
        continue;
      }
      if (t.kind == Tok::Newline || t.kind == Tok::End) return fail("falta um valor no fim da linha");
      return fail("esperava um valor e veio " + t.text);
    }
    if (std::optional<Code> infix = t.kind == Tok::Op ? written_as(t.text, Written::Infix) : std::nullopt) {
      const int precedence = operation(*infix).precedence;
      while (!pending_.empty() && (pending_.back().kind == Pending::Binary || pending_.back().kind == Pending::Unary) &&
             pending_.back().precedence >= precedence) {
        const Pending top = pending_.back();
        pending_.pop_back();
        if (!emit_pending(top)) return false;
      }
      pending_.push_back(Pending{Pending::Binary, *infix, precedence, 0, 0});
      advance();
      want_operand = true;
      continue;
    }
    if (t.kind == Tok::Op && (t.text == ")" || t.text == "]")) {
      Pending closer{t.text == "]" ? Pending::Index : Pending::Paren, Code::Const, 0, 0, 0};
      if (!close_pending(closer)) return false;
      advance();
      continue;
    }
    if (t.kind == Tok::Op && t.text == ",") {
      while (!pending_.empty() && (pending_.back().kind == Pending::Binary || pending_.back().kind == Pending::Unary)) {
        const Pending top = pending_.back();
        pending_.pop_back();
        if (!emit_pending(top)) return false;
      }
      if (pending_.empty() || pending_.back().kind != Pending::Call) return fail("',' fora dos valores de uma funcao");
      ++pending_.back().args;
      advance();
      want_operand = true;
      continue;
    }
    // The end of the expression.
    while (!pending_.empty()) {
      const Pending top = pending_.back();
      pending_.pop_back();
      if (top.kind == Pending::Paren || top.kind == Pending::Call) return fail("falta ')'");
      if (top.kind == Pending::Index) return fail("falta ']'");
      if (!emit_pending(top)) return false;
    }
    return true;
  }
}

// flags = "flags" letters { [ "," ] letters }
bool Compiler::flag_list(int& mask) {
  advance();  // "flags"
  mask = 0;
  while (!at_statement_end()) {
    const Token& t = peek();
    if (t.kind == Tok::Op && t.text == ",") {
      advance();
      continue;
    }
    if (t.kind != Tok::Name) return fail("flags: esperava Z, N, C ou V e veio " + t.text);
    for (char c : t.text) {
      const char* at = std::char_traits<char>::find(kFlagNames, 4, c);
      if (at == nullptr) return fail("flags: " + t.text + " nao e uma flag (Z N C V)");
      const int bit = 1 << (at - kFlagNames);
      if ((mask & bit) != 0) return fail(std::string("flags: ") + c + " aparece duas vezes");
      mask |= bit;
    }
    advance();
  }
  if (mask == 0) return fail("flags sem nenhuma flag: escreva, por exemplo, flags Z N");
  return true;
}

// simple = target "=" expression [ flags ] | expression flags
// target = index "[" expression "]" | PC | SP | Z | N | C | V | local
bool Compiler::simple_statement() {
  const std::size_t start = code.size();
  if (!expression()) return false;
  std::optional<Code> store;
  std::int32_t store_arg = 0;
  std::optional<std::string> new_local;
  if (at_op("=")) {
    const EffectOp root = code.back();
    const bool alone = code.size() - start == 1;
    switch (root.code) {
      case Code::Reg: store = Code::StoreReg; break;
      case Code::Mem: store = Code::StoreMem; break;
      case Code::OutRef: store = Code::StoreOut; break;
      case Code::Pc: store = Code::StorePc; break;
      case Code::Sp: store = Code::StoreSp; break;
      case Code::Flag:
        store = Code::StoreFlag;
        store_arg = root.arg;
        break;
      case Code::Local:
        store = Code::StoreLocal;
        store_arg = root.arg;
        break;
      case Code::Unknown:
        store = Code::StoreLocal;
        new_local = names[static_cast<std::size_t>(root.arg)];
        break;
      case Code::Slot: return fail("o slot " + slot_name(root.arg) + " nao recebe valor: e um campo da palavra");
      case Code::In: return fail("IN[...] e uma entrada: so pode ser lido");
      default: break;
    }
    if (lone_definition_) return fail(*lone_definition_ + " e uma definicao e nao recebe valor");
    if (!store || (!alone && root.code != Code::Reg && root.code != Code::Mem && root.code != Code::OutRef)) {
      return fail("o lado esquerdo do = nao recebe valor");
    }
    code.pop_back();
    advance();
    if (!expression()) return false;
  } else if (!at_name("flags")) {
    if (at_statement_end()) return fail("o comando nao faz nada: falta = valor ou flags");
    return fail("esperava =, flags, ; ou o fim da linha e veio " + peek().text);
  }

  int mask = 0;
  if (at_name("flags")) {
    if (!flag_list(mask)) return false;
    const Code last = code.back().code;
    const FlagKind kind = operation(last).flags;
    const std::string valued = value_text(last);
    if ((mask & (1 << kFlagV)) != 0 && kind != FlagKind::Sum) {
      return fail("flags V: V vem de uma soma ou subtracao (+ -); este valor vem de " + valued);
    }
    if ((mask & (1 << kFlagC)) != 0 && kind == FlagKind::Plain) {
      return fail("flags C: C vem de uma soma, subtracao ou deslocamento (+ - << >> asr); este valor vem de " + valued);
    }
    emit(Code::SetFlags, mask | static_cast<int>(kind) << 4);
  }
  if (!at_statement_end()) return fail("esperava ; ou o fim da linha e veio " + peek().text);
  if (!reads_known_values(start)) return false;
  if (new_local) {
    store_arg = static_cast<std::int32_t>(locals.size());
    locals.push_back(*new_local);
  }
  emit(store.value_or(Code::Discard), store_arg);
  return true;
}

// The code from `start` on reads only what has a value: no name that is neither a slot, a
// definition nor a local given a value before, and no output port. Every value a statement
// or a condition reads passes here, so the run never meets an operation without its value.
bool Compiler::reads_known_values(std::size_t start) {
  for (std::size_t i = start; i < code.size(); ++i) {
    if (code[i].code == Code::Unknown) {
      return fail("nome desconhecido: " + names[static_cast<std::size_t>(code[i].arg)] + " (" + slots_text() + ")");
    }
    if (code[i].code == Code::OutRef) return fail("OUT[...] e uma saida: so recebe valor (OUT[P] = valor)");
  }
  return true;
}

// A statement has ended: it closes the if or else that waited for it, and so on outwards.
void Compiler::complete_statement() {
  while (!open_.empty() && open_.back().kind != Open::Block) {
    Open& top = open_.back();
    if (top.kind == Open::Then) {
      const std::size_t save = pos_;
      while (at_separator()) advance();
      if (at_name("else")) {
        advance();
        emit(Code::Jump);
        code[top.patch].arg = static_cast<std::int32_t>(code.size());
        top = Open{Open::Else, code.size() - 1, top.line};
        awaiting_body_ = true;
        return;
      }
      pos_ = save;
    }
    code[top.patch].arg = static_cast<std::int32_t>(code.size());
    open_.pop_back();
  }
}

void Compiler::skip_to_line_end() {
  while (peek().kind != Tok::Newline && peek().kind != Tok::End) advance();
}

// effect    = { statement | ";" | newline }
// statement = "{" { statement | ";" | newline } "}"
//           | "if" expression statement [ { ";" | newline } "else" statement ]
//           | "halt" | "data" | simple
void Compiler::compile_effect() {
  bool other_statement = false;
  std::optional<std::int32_t> data_line;
  while (peek().kind != Tok::End) {
    if (too_big()) {
      fail("o efeito fica grande demais");
      return;
    }
    if (awaiting_body_) {
      while (peek().kind == Tok::Newline) advance();
      if (peek().kind == Tok::End) break;
      awaiting_body_ = false;
      if (at_op(";")) {  // an empty statement as the body
        advance();
        complete_statement();
        continue;
      }
      if (at_op("}")) {
        fail("falta o comando do if ou do else");
        skip_to_line_end();
        continue;
      }
    } else if (at_separator()) {
      advance();
      continue;
    }
    const std::int32_t line = peek().line;
    if (at_op("{")) {
      open_.push_back(Open{Open::Block, 0, line});
      advance();
      continue;
    }
    if (at_op("}")) {
      advance();
      if (open_.empty() || open_.back().kind != Open::Block) {
        fail("'}' sem '{'");
        continue;
      }
      open_.pop_back();
      complete_statement();
      continue;
    }
    if (at_name("else")) {
      fail("else sem if");
      skip_to_line_end();
      continue;
    }
    other_statement = other_statement || !at_name("data");
    bool ok = true;
    if (at_name("if")) {
      advance();
      const std::size_t start = code.size();
      ok = expression() && reads_known_values(start);
      if (ok) {
        emit(Code::JumpIfZero);
        open_.push_back(Open{Open::Then, code.size() - 1, line});
        awaiting_body_ = true;
        continue;
      }
    } else if (at_name("halt") || at_name("data")) {
      const bool is_data = at_name("data");
      advance();
      if (!at_statement_end()) {
        ok = fail(std::string(is_data ? "data" : "halt") + " vem sozinho no comando");
      } else if (is_data) {
        data = true;
        if (!open_.empty()) ok = fail("data e o efeito inteiro: nao vai dentro de if nem de { }");
        data_line = line;
      } else {
        emit(Code::Halt);
      }
    } else {
      ok = simple_statement();
    }
    if (!ok) {
      skip_to_line_end();
      awaiting_body_ = false;
      continue;
    }
    complete_statement();
  }
  if (!errors.empty()) return;
  if (awaiting_body_ || (!open_.empty() && open_.back().kind != Open::Block)) {
    errors.push_back(ParseError{open_.empty() ? peek().line : open_.back().line, "falta o comando do if ou do else"});
  } else if (!open_.empty()) {
    errors.push_back(ParseError{open_.back().line, "falta '}' para fechar o '{'"});
  } else if (data && other_statement) {
    errors.push_back(ParseError{*data_line, "data e o efeito inteiro: nada mais vai junto"});
  }
}

// definition = name "=" expression
void Compiler::compile_definition(Definition& out) {
  const Token& name = peek();
  if (name.kind != Tok::Name || !at_op("=", 1)) {
    fail("antes de $INST, uma linha de efeito define um nome: efeito: NOME = valor");
    return;
  }
  if (is_reserved(name.text)) {
    fail(name.text + " e um nome da notacao e nao pode ser definido");
    return;
  }
  if (const Definition* d = definitions_.find(name.text); d != nullptr) {
    fail(name.text + " ja foi definido na linha " + std::to_string(d->line));
    return;
  }
  out.name = name.text;
  out.line = name.line;
  advance();
  advance();
  if (!expression()) return;
  if (peek().kind != Tok::Newline && peek().kind != Tok::End) {
    fail("esperava o fim da linha e veio " + peek().text);
    return;
  }
  if (std::find(names.begin(), names.end(), out.name) != names.end()) {
    fail(out.name + " nao pode usar a si mesmo");
    return;
  }
  out.code = code;
  out.names = names;
  out.slot_like = !slot_like_.empty() && slot_like_.back();
}

// The depth of the value stack after each operation, and its deepest.
std::int32_t stack_depth(const std::vector<EffectOp>& code) {
  std::int32_t depth = 0;
  std::int32_t deepest = 0;
  for (const EffectOp& op : code) {
    depth += operation(op.code).pushes - operation(op.code).pops;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

// What the words of a slot are in the template: an operand's digit, or a literal one.
bool slot_is_operand(const CodeTemplate& t, int slot) {
  const SlotContent::Kind k = t.slots[static_cast<std::size_t>(slot)].kind;
  return k == SlotContent::Kind::Register || k == SlotContent::Kind::Constant;
}

}  // namespace

EffectSet parse_effects(const DescriptionScan& scan) {
  EffectSet set;
  Definitions definitions;
  auto problem = [&set](std::int32_t line, bool error, std::string text) {
    set.problems.push_back(EffectProblem{line, error, std::move(text)});
  };

  for (const TextLine& l : scan.preamble) {
    std::optional<std::string_view> text = effect_text(l.text);
    if (!text) continue;
    std::vector<Token> tokens;
    if (std::optional<std::string> e = lex_line(*text, l.line, tokens)) {
      problem(l.line, true, *e);
      continue;
    }
    tokens.push_back(Token{Tok::End, "", 0, l.line});
    Compiler c(definitions, nullptr, std::move(tokens));
    Definition d;
    c.compile_definition(d);
    if (!c.errors.empty()) {
      problem(c.errors.front().line, true, c.errors.front().text);
      continue;
    }
    definitions.add(std::move(d));
  }

  const std::size_t count = std::min(scan.instructions.size(), scan.instr_list.size());
  for (std::size_t i = 0; i < count; ++i) {
    const ScannedInstruction& si = scan.instructions[i];
    const InstrDef& def = scan.instr_list[i];
    Effect e;
    e.line = si.line;
    std::vector<Token> tokens;
    std::int32_t last_line = si.line;
    // The problems met while the lines are read, and those of the compiled effect: each in
    // line order, merged at the end (no sort, which would recurse).
    const std::size_t scanned = set.problems.size();
    for (const TextLine& l : si.flag_lines) {
      std::optional<std::string_view> text = effect_text(l.text);
      if (!text) {
        if (looks_like_effect(l.text)) {
          problem(l.line, false,
                  "a linha parece de efeito, mas so \"efeito:\" (minusculas, com os dois pontos) abre uma");
        }
        continue;
      }
      if (!e.stated) e.line = l.line;
      e.stated = true;
      last_line = l.line;
      if (std::optional<std::string> err = lex_line(*text, l.line, tokens)) {
        problem(l.line, true, *err);
        e.broken = true;
      }
    }
    if (!e.stated) {
      set.effects.push_back(std::move(e));
      continue;
    }
    set.any_stated = true;
    const std::size_t compiled = set.problems.size();
    if (!e.broken) {
      tokens.push_back(Token{Tok::End, "", 0, last_line});
      Compiler c(definitions, &def, std::move(tokens));
      c.compile_effect();
      for (const ParseError& err : c.errors) problem(err.line, true, err.text);
      e.broken = !c.errors.empty();
      if (!e.broken) {
        e.data = c.data;
        e.code = std::move(c.code);
        e.locals = static_cast<std::int32_t>(c.locals.size());
        e.stack = stack_depth(e.code);
        e.reads_input =
            std::any_of(e.code.begin(), e.code.end(), [](const EffectOp& op) { return op.code == Code::In; });
        // A slot named like a name of the machine cannot be read: worth a word when the slot
        // holds an operand and the effect names the machine's one, perhaps meaning the slot.
        const CodeTemplate t = model_template(def);
        const std::array<const std::string*, 4> ord{&def.ord1, &def.ord2, &def.ord3, &def.ord4};
        for (int s = 0; s < 4; ++s) {
          const std::string& name = *ord[static_cast<std::size_t>(s)];
          const bool named = std::find(c.machine_names.begin(), c.machine_names.end(), name) != c.machine_names.end();
          if (named && slot_is_operand(t, s) && find_slot(def, name) == s) {
            std::string text = "o slot " + name + " de " + def.Nome;
            text += " tem um nome da notacao: no efeito, " + name + " nao e o slot";
            text += "; de outro nome ao slot em ord" + std::to_string(s + 1) + " e camp";
            problem(e.line, false, std::move(text));
          }
        }
      }
    }
    if (e.broken) e.code.clear();
    set.effects.push_back(std::move(e));
    const auto at = [&set](std::size_t k) {
      return std::make_move_iterator(set.problems.begin() + static_cast<std::ptrdiff_t>(k));
    };
    std::vector<EffectProblem> merged;
    std::merge(at(scanned), at(compiled), at(compiled), std::make_move_iterator(set.problems.end()),
               std::back_inserter(merged),
               [](const EffectProblem& a, const EffectProblem& b) { return a.line < b.line; });
    set.problems.resize(scanned);
    std::move(merged.begin(), merged.end(), std::back_inserter(set.problems));
  }
  return set;
}

}  // namespace z7::sim
