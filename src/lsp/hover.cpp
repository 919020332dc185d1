// Hover: the help of the word under the cursor. A mnemonic: what the description says of
// it (tool/guide.hpp, the page's texts) and which description that is; a label, defined or
// used: its address, the word or value it names, and the lines that use it; any other
// word: the guide's line. Reads an analysis; writes a Hover.
#include <string>
#include <vector>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "lsp/features.hpp"
#include "tool/charset.hpp"
#include "tool/guide.hpp"

namespace z7::lsp {

namespace {

// "3", "3 e 7", "3, 7 e 12", at most ten and how many more.
std::string line_list(const std::vector<std::int64_t>& lines) {
  std::string out;
  const std::size_t shown = lines.size() < 10 ? lines.size() : 10;
  for (std::size_t i = 0; i < shown; ++i) {
    // The " e " joins the last number only when the list is shown in full. With 12 lines, the ten
    // shown are joined by commas and " e mais 2" follows; with exactly ten, the tenth gets the " e
    // ".
    out += (i == 0 ? "" : i + 1 == lines.size() ? " e " : ", ") + std::to_string(lines[i]);
  }
  if (lines.size() > shown) out += " e mais " + std::to_string(lines.size() - shown);
  return out;
}

// Pairs the definition with its scanned record, from which tool::instruction_help makes the texts.
// Without that record the result is empty, and hover then answers "null".
std::vector<std::string> instruction_lines(const Description& d, const InstrDef& def) {
  std::vector<std::string> lines;
  const ScannedInstruction* scanned = scanned_of(d, def);
  if (scanned == nullptr) return lines;
  const tool::InstructionHelp help = tool::instruction_help(def, *scanned);
  std::string head = tool::mixed_to_utf8(def.Nome);
  if (!def.Sim.empty() && def.Sim != "-") head += " (" + tool::mixed_to_utf8(def.Sim) + ")";
  lines.push_back(head);
  lines.push_back(help.form);
  lines.push_back(help.counts);
  lines.push_back(help.code);
  for (const std::string& note : help.notes) lines.push_back(note);
  lines.push_back(help.where);
  lines.push_back("Descrição: " + d.path);
  return lines;
}

// A label: where it is defined, its address, what it names, where it is used.
std::vector<std::string> label_lines(Analysis& a, const std::string& name) {
  std::vector<std::string> lines;
  const LabelIndex& index = a.labels();
  const auto found = index.places.find(name);
  std::int64_t defined_at = 0;
  std::vector<std::int64_t> uses;
  if (found != index.places.end()) {
    for (const LabelPlace& p : found->second) {
      if (p.definition && defined_at == 0) defined_at = p.line;
      if (!p.definition && (uses.empty() || uses.back() != p.line)) uses.push_back(p.line);
    }
  }
  const std::string shown = tool::mixed_to_utf8(a.written(name));
  // Line numbers start at 1, so 0 means that no definition was found. The answer ends here, before
  // the assembly is asked for.
  if (defined_at == 0) {
    lines.push_back("Nenhuma linha define o rótulo " + shown + ".");
    return lines;
  }
  Assembly& run = a.assembly();
  const Symbol* s = run.symbol_list.find_symbol(name);
  std::string head = "Rótulo " + shown + ", definido na linha " + std::to_string(defined_at);
  if (s != nullptr) head += ": endereço " + std::string(s->address);
  lines.push_back(head + ".");
  // Without a symbol the address and the value or word are left out, but the definition and the
  // uses are still told.
  if (s != nullptr) {
    bool db = false;
    for (const tool::SourceToken& t : a.tokens(defined_at)) db = db || t.cls == TC_DB;
    const SourceLine* word = nullptr;
    // The word is found by the symbol's address, not by the label's line. It may therefore stand
    // on another line, and its own number is printed with it.
    for (const SourceLine& l : run.code_lines) {
      if (l.address == s->address) {
        word = &l;
        break;
      }
    }
    if (db) {
      lines.push_back("Valor: " + std::string(s->value) + " (o primeiro DB da linha).");
    } else if (word != nullptr) {
      lines.push_back("Palavra: " + std::string(word->code) + " (" + tool::mixed_to_utf8(word->text()) + ", linha " +
                      std::to_string(word->line_number) + ").");
    }
  }
  lines.push_back(uses.empty() ? "Nenhuma linha o usa."
                               : (uses.size() == 1 ? "Usado na linha " : "Usado nas linhas ") + line_list(uses) + ".");
  return lines;
}

}  // namespace

// The token's class picks the path: a mnemonic takes its texts from the description, any other
// word the guide's line, and names add their label's lines after it. readable() is asked first
// because the description is dereferenced here without a check of its own.
std::string hover(Analysis& a, Position p) {
  if (!a.readable()) return "null";
  const AssemblerPlace place = a.place_of(p);
  const std::optional<tool::SourceToken> t = a.token_at(place.line, place.column);
  if (!t || t->cls == TC_COMMENT) return "null";
  std::vector<std::string> lines;
  const Description& d = *a.description();
  if (t->cls == TC_INSTRUCTION) {
    if (const InstrDef* def = d.scan.instr_list.find_instr(t->text)) lines = instruction_lines(d, *def);
  } else {
    std::int32_t value = 0;
    if (t->cls == TC_CONSTANT) {
      // The reporter is local to this call, so a complaint about the constant stays out of the
      // analysis's findings. A constant that cannot be parsed goes to the guide as 0.
      TextOut quiet;
      Reporter rep(quiet);
      rep.record_and_continue();
      value = parse_constant(t->text, rep, Place()).value_or(0);
    }
    if (std::string guide = tool::guide_line(t->cls, t->text, value); !guide.empty()) lines.push_back(guide);
    if (t->cls == TC_LABEL_DEF || t->cls == TC_NAME) {
      std::string_view name = t->text;
      // The index holds bare names: both "LOOP:" and "#LOOP" have to become "LOOP" before the
      // search.
      if (t->cls == TC_LABEL_DEF) name.remove_suffix(1);
      if (!name.empty() && name.front() == kConstantStart) name.remove_prefix(1);
      for (std::string& line : label_lines(a, std::string(name))) lines.push_back(std::move(line));
    }
  }
  if (lines.empty()) return "null";
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  tool::JsonWriter w;
  w.begin_object().key("contents").begin_object().member("kind", "plaintext").member("value", text).end_object();
  w.key("range");
  // The range covers the whole token, with its ":" or "#", unlike the ranges of rename, which hold
  // the bare name.
  write_range(w, a.range_of(place.line, t->offset, t->offset + t->text.size()));
  return w.end_object().take();
}

}  // namespace z7::lsp
