// The language features over one analysed source, each the result of its request as JSON
// text ("null" when there is nothing to say). One file each: diagnostics.cpp (and the
// description's own findings), hover.cpp, completion.cpp (with signature help), labels.cpp
// (definition, references, highlights, rename, document symbols), inlay_hints.cpp,
// semantic_tokens.cpp, code_actions.cpp.
#pragma once

#include <string>
#include <string_view>

#include "lsp/analysis.hpp"
#include "lsp/lint_adapter.hpp"
#include "lsp/protocol.hpp"
#include "tool/json_value.hpp"

namespace z7::lsp {

// The diagnostics of a source, as the array of publishDiagnostics.
std::string source_diagnostics(Analysis& a, std::string_view uri, const ClientCaps& caps);
// One finding of lint as a diagnostic (code actions name the one they fix).
void write_lint_diagnostic(tool::JsonWriter& w, Analysis& a, std::string_view uri, const ClientCaps& caps,
                           const tool::Finding& f);
// t7tool check's findings on a description, each over its whole line.
std::string description_diagnostics(const TextDocument& doc, const std::string& bytes);

std::string hover(Analysis& a, Position p);

std::string completion(Analysis& a, Position p, const ClientCaps& caps);
std::string signature_help(Analysis& a, Position p);

std::string definition(Analysis& a, std::string_view uri, Position p);
std::string references(Analysis& a, std::string_view uri, Position p, bool with_definitions);
std::string document_highlight(Analysis& a, Position p);
std::string prepare_rename(Analysis& a, Position p);
// The workspace edit, or nothing after `problem` says why the name cannot be taken.
std::string rename(Analysis& a, std::string_view uri, Position p, std::string_view name, std::string& problem);
std::string document_symbols(Analysis& a, std::string_view uri, const ClientCaps& caps);

std::string inlay_hints(Analysis& a, const Range& range);

// The legend that the server announces, and the tokens of the whole source or of a range.
void write_semantic_legend(tool::JsonWriter& w);
std::string semantic_tokens(Analysis& a, const Range* range);

std::string code_actions(Analysis& a, std::string_view uri, const Range& range, tool::JsonValue context,
                         const ClientCaps& caps);

}  // namespace z7::lsp
