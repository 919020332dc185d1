// Code actions: each ajuda of a finding in the range that names its fixes as a quick fix
// (the "//" of a comment written as ";", the "#" a constant lacks, RETURN written RET), its
// edit only the characters that change, so that what the fix leaves as it was (a character
// that Windows-1252 has no byte for, among them) stays the editor's; and, for an aviso, the
// source actions that silence it with lint's comments "; lint: ignora ID" on its line
// and "; lint: ignora-arquivo ID" at the top. Reads an analysis; writes CodeActions.
#include <algorithm>
#include <string>

#include "core/text.hpp"
#include "lsp/features.hpp"
#include "tool/charset.hpp"

namespace z7::lsp {

namespace {

using tool::JsonValue;
using tool::JsonWriter;

// Whether the client asked for actions of `kind` (context.only, when given, names kinds
// or their parents: "source" takes "source.x" too).
bool wanted(JsonValue context, std::string_view kind) {
  const JsonValue only = context["only"];
  if (only.missing() || !only.is(tool::JsonKind::Array)) return true;
  for (JsonValue k = only.first(); !k.missing(); k = k.next()) {
    const std::string_view want = k.string().value_or("");
    if (kind == want ||
        (kind.size() > want.size() && kind.substr(0, want.size()) == want && kind[want.size()] == '.')) {
      return true;
    }
  }
  return false;
}

bool meets(const Range& a, const Range& b) {
  const auto before = [](Position x, Position y) {
    return x.line < y.line || (x.line == y.line && x.character < y.character);
  };
  return !before(a.end, b.start) && !before(b.end, a.start);
}

void begin_action(JsonWriter& w, std::string_view title, std::string_view kind) {
  w.begin_object().member("title", title).member("kind", kind);
}

// A workspace edit of the document `uri`: each of `edits`, all applied at once.
void write_edit(JsonWriter& w, std::string_view uri, const std::vector<TextEdit>& edits) {
  w.key("edit").begin_object().key("changes").begin_object().key(uri).begin_array();
  for (const TextEdit& edit : edits) {
    w.begin_object().key("range");
    write_range(w, edit.range);
    w.member("newText", edit.text).end_object();
  }
  w.end_array().end_object().end_object();
}

// The comment that silences aviso `id` on a line: a new comment, or the words added to the
// line's "lint: ignora ..." comment, or to a comment of another kind; nothing when the
// line's comment already says something else to lint.
std::optional<std::string> silencing(const std::vector<tool::SourceToken>& tokens, std::string_view id) {
  if (tokens.empty() || tokens.back().cls != TC_COMMENT) return "  ; lint: ignora " + std::string(id);
  std::string comment(tokens.back().text);
  for (char& c : comment) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::size_t at = comment.find("lint:");
  if (at == std::string::npos) return " lint: ignora " + std::string(id);
  std::size_t position = at + 5;
  if (next_token(comment, position) == "ignora") return " " + std::string(id);
  return std::nullopt;
}

// The line end the document's first line has (LF when it has none), for a line put in.
std::string line_end(const TextDocument& doc) {
  const std::string& text = doc.text();
  const std::size_t end = doc.line_end(0);
  if (end >= text.size()) return "\n";
  return text.compare(end, 2, "\r\n") == 0 ? "\r\n" : text.substr(end, 1);
}

}  // namespace

std::string code_actions(Analysis& a, std::string_view uri, const Range& range, JsonValue context,
                         const ClientCaps& caps) {
  if (!a.readable()) return "null";
  JsonWriter w;
  w.begin_array();
  for (const tool::Finding& f : a.findings()) {
    if (!f.echo || !meets(finding_range(a, f), range)) continue;
    if (wanted(context, "quickfix")) {
      // An ajuda that names fixes is one quick fix, its words the title; the fixes it names
      // at two places of the line are one edit.
      bool first = true;
      for (const tool::Help& help : f.help) {
        if (help.fixes.empty()) continue;
        begin_action(w, help.text, "quickfix");
        w.key("diagnostics").begin_array();
        write_lint_diagnostic(w, a, uri, caps, f);
        w.end_array().member("isPreferred", first);
        write_edit(w, uri, help_edits(a, f, help));
        w.end_object();
        first = false;
      }
    }
    if (f.severity == tool::Severity::Warning && wanted(context, "source")) {
      const std::vector<tool::SourceToken> tokens = a.tokens(f.line);
      if (std::optional<std::string> words = silencing(tokens, f.code)) {
        const Position end = a.position_of(f.line, a.raw_line(f.line).size());
        begin_action(w, "ignora " + f.code + " nesta linha (; lint: ignora " + f.code + ")", "source");
        write_edit(w, uri, {TextEdit{Range{end, end}, *words}});
        w.end_object();
      }
      begin_action(w, "ignora " + f.code + " no arquivo (; lint: ignora-arquivo " + f.code + ")", "source");
      write_edit(
          w, uri,
          {TextEdit{Range{Position{0, 0}, Position{0, 0}}, "; lint: ignora-arquivo " + f.code + line_end(a.doc())}});
      w.end_object();
    }
  }
  return w.end_array().take();
}

}  // namespace z7::lsp
