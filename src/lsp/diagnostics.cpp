// The diagnostics the server publishes. For a source: why it is not linted (no
// description, one that does not load, a text too large), lint's erros and avisos over the
// word each stands at, with its code or aviso id, its notes as related information (or in
// the message, for a client that shows none) and its ajuda in the message; and each run of
// characters that Windows-1252 has no byte for. For a description: t7tool check's findings.
// Reads an analysis; writes the JSON array of publishDiagnostics.
#include <string>

#include "lsp/features.hpp"
#include "lsp/lint_adapter.hpp"
#include "tool/charset.hpp"
#include "tool/check.hpp"

namespace z7::lsp {

namespace {

using tool::JsonWriter;

constexpr std::string_view kSource = "z7";

void write_whole_line_diagnostic(JsonWriter& w, const Range& range, int severity, std::string_view message,
                                 std::string_view source) {
  w.begin_object().key("range");
  write_range(w, range);
  w.member("severity", severity).member("source", source).member("message", message).end_object();
}

// The line and the rest of a note that names a line of the description: "z7.isa:12: ...".
std::int64_t description_line_of(std::string_view note, std::string_view name) {
  if (name.empty() || note.substr(0, name.size()) != name || note.substr(name.size(), 1) != ":") return 0;
  std::int64_t line = 0;
  std::size_t i = name.size() + 1;
  for (; i < note.size() && note[i] >= '0' && note[i] <= '9' && line < 1'000'000'000; ++i) {
    line = line * 10 + (note[i] - '0');
  }
  return i < note.size() && note[i] == ':' ? line : 0;
}

std::string code_point_text(std::uint32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (int shift = cp > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4) digits += kHex[(cp >> shift) & 15u];
  return "U+" + digits;
}

}  // namespace

void write_lint_diagnostic(JsonWriter& w, Analysis& a, std::string_view uri, const ClientCaps& caps,
                           const tool::Finding& f) {
  const Description* d = a.description();
  const Range range = finding_range(a, f);
  std::string message = f.message;
  if (!caps.related_information) {
    for (const std::string& note : f.notes) message += "\nnota: " + note;
  }
  for (const tool::Help& help : f.help) message += "\najuda: " + help.text;
  w.begin_object().key("range");
  write_range(w, range);
  w.member("severity", f.severity == tool::Severity::Error ? kSeverityError : kSeverityWarning);
  w.member("code", f.code).member("source", kSource).member("message", message);
  if (caps.related_information && !f.notes.empty()) {
    w.key("relatedInformation").begin_array();
    for (const std::string& note : f.notes) {
      const std::int64_t line = d == nullptr ? 0 : description_line_of(note, d->name);
      w.begin_object().key("location");
      if (line > 0) {
        write_location(w, d->uri, Range{Position{line - 1, 0}, Position{line - 1, 0}});
      } else {
        write_location(w, uri, range);
      }
      w.member("message", note).end_object();
    }
    w.end_array();
  }
  w.end_object();
}

std::string source_diagnostics(Analysis& a, std::string_view uri, const ClientCaps& caps) {
  JsonWriter w;
  w.begin_array();
  const Range first_line{Position{0, 0}, a.doc().position_of(a.doc().line_end(0))};
  const Description* d = a.description();
  if (d == nullptr) {
    write_whole_line_diagnostic(w, first_line, kSeverityWarning, a.problem(), kSource);
  } else if (!d->problem.empty()) {
    write_whole_line_diagnostic(w, first_line, kSeverityError, d->problem, kSource);
  }
  if (a.too_large()) {
    write_whole_line_diagnostic(w, first_line, kSeverityInformation,
                                "O fonte é grande demais para o lint (" + std::to_string(a.doc().text().size()) +
                                    " bytes; o limite é " + std::to_string(Analysis::kMaxLinted) + ").",
                                kSource);
  }
  for (const tool::Finding& f : a.findings()) write_lint_diagnostic(w, a, uri, caps, f);
  for (const AssemblerText::Unencodable& u : a.text().unencodable) {
    const Range range{a.doc().position_of(u.from), a.doc().position_of(u.to)};
    const std::string shown = a.doc().text().substr(u.from, u.to - u.from);
    const std::string message =
        u.count == 1 ? "“" + shown + "” (" + code_point_text(u.first) +
                           ") não tem byte em Windows-1252, a codificação do IDE do curso: salvo nela, vira ?"
                     : std::to_string(u.count) + " caracteres (“" + shown +
                           "”) não têm byte em Windows-1252, a codificação do IDE do curso: salvos nela, viram ?";
    w.begin_object().key("range");
    write_range(w, range);
    w.member("severity", kSeverityWarning).member("code", "sem-windows-1252").member("source", kSource);
    w.member("message", message).end_object();
  }
  return w.end_array().take();
}

std::string description_diagnostics(const TextDocument& shown, const std::string& bytes) {
  // Where each of the description's lines (ended by LF, as the loader reads them) begins.
  std::vector<std::size_t> starts{0};
  const std::string& text = shown.text();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  JsonWriter w;
  w.begin_array();
  for (const tool::Finding& f : tool::check_description(bytes)) {
    const auto index = static_cast<std::size_t>(f.line < 1 ? 0 : f.line - 1);
    const std::size_t from = index < starts.size() ? starts[index] : text.size();
    std::size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    if (to > from && text[to - 1] == '\r') --to;
    write_whole_line_diagnostic(w, Range{shown.position_of(from), shown.position_of(to)},
                                f.severity == tool::Severity::Error ? kSeverityError : kSeverityWarning, f.message,
                                "t7tool check");
  }
  return w.end_array().take();
}

}  // namespace z7::lsp
