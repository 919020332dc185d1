// The message handler of the language server. Each piece of the client's stream is cut
// into messages (framing.hpp); the messages of one piece are read first, so that a
// request that a later "$/cancelRequest" cancels is answered as cancelled and one whose
// document a later change of the piece alters is answered "content modified" (never from
// text the editor no longer holds); then each is answered in order through the table of
// methods, and at the end the diagnostics of every document that changed are published,
// lint run once per document however many changes came. Reads bytes and, through Files,
// the descriptions; writes framed messages.
#include "lsp/server.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lsp/analysis.hpp"
#include "lsp/features.hpp"
#include "lsp/framing.hpp"
#include "lsp/protocol.hpp"
#include "tool/charset.hpp"
#include "tool/json.hpp"
#include "tool/json_value.hpp"

namespace z7::lsp {

namespace {

using tool::JsonDocument;
using tool::JsonKind;
using tool::JsonValue;
using tool::JsonWriter;

// Serves twice: as the section asked of the client in workspace/configuration, and as the flat
// member name setting_in looks for.
constexpr std::string_view kSettingSection = "z7.descricao";

// The answer to a request: its result as JSON text, or an error.
struct Reply {
  // Must be finished JSON text: respond puts it into the message raw, without quoting it.
  std::string result = "null";
  // 0 means success; respond looks only at this number to choose between "error" and "result".
  int error = 0;
  std::string message;
};

Reply failure(int code, std::string message) { return Reply{"null", code, std::move(message)}; }
Reply answer(std::string result) { return Reply{std::move(result), 0, std::string()}; }

// Only ASCII letters change, whatever the process's locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the last four characters without regard to case: "Z7.ISA" and ".isa" both pass. The
// length test comes first because the subtraction below is unsigned and would wrap for a name
// shorter than the extension.
bool ends_in_isa(std::string_view name) {
  constexpr std::string_view kExtension = ".isa";
  if (name.size() < kExtension.size()) return false;
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (lower(name[name.size() - kExtension.size() + i]) != kExtension[i]) return false;
  }
  return true;
}

struct OpenDocument {
  std::string uri;
  std::string path;  // "" when the URI names no file
  bool is_description = false;
  std::int64_t version = 0;
  // Counts the didChange messages applied, independently of the client's version number;
  // description_at makes it part of the stamp of a description open in the editor.
  std::uint64_t edits = 0;
  TextDocument text;
  std::optional<std::string> setting;  // its z7.descricao, as workspace/configuration gave it
  std::unique_ptr<Analysis> analysis;  // of the text as it is, once made
  // True from the start, so that the publish() ending the feed that opened the document sends its
  // first diagnostics.
  bool publish = true;                 // its diagnostics are to go out
  std::string logged;                  // the description a log message last named for it
  // Set once for each opening: didOpen replaces the whole OpenDocument, so a reopened document may
  // be reported again.
  bool told_size = false;              // a message said it is too large to be linted
};

// A description as last read, and the stamp of the content it was read from. The pointer is shared
// because analyses receive it too, and an older one may still be in use when this entry is
// replaced.
struct CachedDescription {
  std::string stamp;
  std::shared_ptr<const Description> description;
};

// A setting's value: a string, or the member "descricao" of an object "z7", or the member
// "z7.descricao"; nothing when it says nothing.
std::optional<std::string> setting_in(JsonValue v) {
  // The bare string is tried first, then the nested member, then the flat one. An empty string
  // counts as a value here; the callers turn it into "no setting".
  if (std::optional<std::string_view> s = v.string()) return std::string(*s);
  if (std::optional<std::string_view> s = v["z7"]["descricao"].string()) return std::string(*s);
  if (std::optional<std::string_view> s = v[kSettingSection].string()) return std::string(*s);
  return std::nullopt;
}

std::string size_text(std::size_t bytes) {
  // Tenths of 2^20 bytes, rounded to the nearest by adding half a unit before the shift: 100000
  // bytes give (1000000 + 524288) >> 20 = 1, shown as "0,1 MB". The decimal mark is a comma, as in
  // the Portuguese messages around it.
  const std::size_t tenths = (bytes * 10 + (std::size_t{1} << 19)) >> 20;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

// The request's id as JSON text, or "" when it has none that JSON-RPC allows.
std::string id_text(JsonValue id) {
  // The JSON text keeps a string's quotes, so the ids 7 and "7" stay distinct as keys and go back
  // to the client in the form they came.
  if (id.is(JsonKind::String) || (id.is(JsonKind::Number) && id.integer())) return id.text();
  return "";
}

// "" stands for a missing URI. The result is a view, so code that keeps the URI beyond the message
// copies it into a string.
std::string_view document_uri(JsonValue params) {
  return params["textDocument"]["uri"].string().value_or(std::string_view());
}

}  // namespace

// All the state of one client's conversation. The methods never write to a stream: they append
// framed messages to `out`, which Server::feed hands over after each piece.
struct Session {
  // The finder is given *files and not *f, since f has been moved from by then. This holds only
  // while `files` is declared before `finder`, as members are built in the order of declaration.
  explicit Session(std::unique_ptr<Files> f) : files(std::move(f)), finder(*files) {}

  // initialize leads from Waiting to Running and shutdown from Running to ShutDown; exit leads to
  // Exited from any of the three. Nothing goes back.
  enum class State { Waiting, Running, ShutDown, Exited };

  std::unique_ptr<Files> files;
  DescriptionFinder finder;
  // Lives as long as the session, because a piece of the stream need not end where a message ends.
  FrameReader reader{Server::kMaxMessage};
  std::string out;
  State state = State::Waiting;
  // The status for a client that leaves without the proper farewell; only an exit that follows
  // shutdown makes it 0.
  int status = 1;
  ClientCaps caps;
  std::optional<std::string> setting;                    // initializationOptions, or the last didChangeConfiguration
  std::string root;                                      // the workspace's folder
  // Held by pointer so that an OpenDocument* stays good when the vector grows; it ends when the
  // document is closed.
  std::vector<std::unique_ptr<OpenDocument>> documents;  // in the order they were opened
  std::unordered_map<std::string, CachedDescription> descriptions;  // by path
  std::unordered_map<std::string, std::string> pending;             // our requests' ids -> the URI asked about
  // These ids may equal ids the client chose for its own requests; dispatch tells the two apart
  // because an answer has no method.
  std::int64_t next_id = 1;
  // Descriptions not open in the editor that do not load, whose findings went out: by URI,
  // the text they were found in.
  std::unordered_map<std::string, std::string> flagged;

  // Messages out.
  void send(const std::string& body) { out += frame(body); }
  void respond(const std::string& id, const Reply& reply);
  void notify(std::string_view method, const std::string& params);
  // The protocol's message types: 1 is an error, 2 a warning, 3 information. The same numbers
  // serve show().
  void log(std::string_view text, int type = 3);
  void show(std::string_view text, int type);
  void ask_configuration(const std::vector<std::string>& uris);

  // Messages in.
  void feed(std::string_view bytes);
  void dispatch(const JsonDocument& message, bool cancelled, bool modified);
  void response(JsonValue message);

  // Documents.
  OpenDocument* document(JsonValue params) { return open_document(document_uri(params)); }
  OpenDocument* open_document(std::string_view uri);
  Analysis* analysis(JsonValue params);
  Analysis& analysis_of(OpenDocument& d);
  std::shared_ptr<const Description> description_at(const std::string& path, std::string& problem);
  void touch_users_of(const std::string& path);
  void touch_all();
  void publish();

  // The methods.
  template <typename Feature>
  Reply at_position(JsonValue params, Feature feature);
  template <typename Feature>
  Reply in_range(JsonValue params, Feature feature);
  Reply initialize(JsonValue params);
  Reply shutdown(JsonValue params);
  void initialized(JsonValue params);
  void exit(JsonValue params);
  void did_open(JsonValue params);
  void did_change(JsonValue params);
  void did_close(JsonValue params);
  void did_save(JsonValue params);
  void did_change_configuration(JsonValue params);
  void did_change_watched_files(JsonValue params);
  void set_trace(JsonValue params);
  Reply on_hover(JsonValue params);
  Reply on_completion(JsonValue params);
  Reply on_signature_help(JsonValue params);
  Reply on_definition(JsonValue params);
  Reply on_references(JsonValue params);
  Reply on_highlight(JsonValue params);
  Reply on_prepare_rename(JsonValue params);
  Reply on_rename(JsonValue params);
  Reply on_symbols(JsonValue params);
  Reply on_inlay_hints(JsonValue params);
  Reply on_semantic_tokens(JsonValue params);
  Reply on_semantic_tokens_range(JsonValue params);
  Reply on_code_action(JsonValue params);
};

namespace {

// One row a method: a request has an answer, a notification none.
struct Method {
  std::string_view name;
  // Each row of the table sets one of the two pointers and leaves the other null. dispatch relies
  // on that: a request for a notification's method is answered "method not found", and a
  // notification naming a request's method is dropped.
  Reply (Session::*request)(JsonValue) = nullptr;
  void (Session::*notification)(JsonValue) = nullptr;
};

// clang-format off
constexpr Method kMethods[] = {
    {"initialize", &Session::initialize, nullptr},
    {"initialized", nullptr, &Session::initialized},
    {"shutdown", &Session::shutdown, nullptr},
    {"exit", nullptr, &Session::exit},
    {"$/setTrace", nullptr, &Session::set_trace},
    {"textDocument/didOpen", nullptr, &Session::did_open},
    {"textDocument/didChange", nullptr, &Session::did_change},
    {"textDocument/didClose", nullptr, &Session::did_close},
    {"textDocument/didSave", nullptr, &Session::did_save},
    {"workspace/didChangeConfiguration", nullptr, &Session::did_change_configuration},
    {"workspace/didChangeWatchedFiles", nullptr, &Session::did_change_watched_files},
    {"textDocument/hover", &Session::on_hover, nullptr},
    {"textDocument/completion", &Session::on_completion, nullptr},
    {"textDocument/signatureHelp", &Session::on_signature_help, nullptr},
    {"textDocument/definition", &Session::on_definition, nullptr},
    {"textDocument/references", &Session::on_references, nullptr},
    {"textDocument/documentHighlight", &Session::on_highlight, nullptr},
    {"textDocument/prepareRename", &Session::on_prepare_rename, nullptr},
    {"textDocument/rename", &Session::on_rename, nullptr},
    {"textDocument/documentSymbol", &Session::on_symbols, nullptr},
    {"textDocument/inlayHint", &Session::on_inlay_hints, nullptr},
    {"textDocument/semanticTokens/full", &Session::on_semantic_tokens, nullptr},
    {"textDocument/semanticTokens/range", &Session::on_semantic_tokens_range, nullptr},
    {"textDocument/codeAction", &Session::on_code_action, nullptr},
};
// clang-format on

const Method* method_named(std::string_view name) {
  // A method without a row gives null. "$/cancelRequest" is one on purpose: feed has already acted
  // on it when the message gets to dispatch.
  for (const Method& m : kMethods) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace

void Session::respond(const std::string& id, const Reply& reply) {
  JsonWriter w;
  // JSON-RPC wants a null id in an error whose request's id could not be read, which is what
  // callers mean by an empty `id`.
  w.begin_object().member("jsonrpc", "2.0").key("id").raw(id.empty() ? "null" : id);
  if (reply.error != 0) {
    w.key("error").begin_object().member("code", reply.error).member("message", reply.message).end_object();
  } else {
    w.key("result").raw(reply.result);
  }
  send(w.end_object().take());
}

// `params` must already be JSON text, as it is inserted raw. The message has no id, so the client
// sends no answer to it.
void Session::notify(std::string_view method, const std::string& params) {
  JsonWriter w;
  w.begin_object().member("jsonrpc", "2.0").member("method", method).key("params").raw(params).end_object();
  send(w.take());
}

void Session::log(std::string_view text, int type) {
  JsonWriter w;
  notify("window/logMessage", w.begin_object().member("type", type).member("message", text).end_object().take());
}

void Session::show(std::string_view text, int type) {
  JsonWriter w;
  notify("window/showMessage", w.begin_object().member("type", type).member("message", text).end_object().take());
}

void Session::ask_configuration(const std::vector<std::string>& uris) {
  // A client that did not declare the capability is never asked; its documents then go by the
  // session's setting alone.
  if (!caps.configuration || uris.empty()) return;
  // One request for each URI, with a single item, so that an answer concerns one document and
  // response() needs to read only its first element.
  for (const std::string& uri : uris) {
    const std::string id = std::to_string(next_id++);
    // The key is the bare digits, the same text id_text gives when the client returns the number.
    pending[id] = uri;
    JsonWriter w;
    w.begin_object().member("jsonrpc", "2.0").key("id").raw(id).member("method", "workspace/configuration");
    w.key("params").begin_object().key("items").begin_array();
    w.begin_object().member("scopeUri", uri).member("section", kSettingSection).end_object();
    send(w.end_array().end_object().end_object().take());
  }
}

void Session::feed(std::string_view bytes) {
  // The work goes in three passes: cut and parse every message, note the cancellations and changes
  // among them, then dispatch in order. Dispatching while still reading would answer requests
  // before a later cancellation or change was seen.
  reader.feed(bytes);
  // The messages of this piece, read before any is answered.
  std::vector<std::optional<JsonDocument>> messages;
  // Parallel to `messages`: problems[i] says why messages[i] did not parse, so the two must grow
  // together.
  std::vector<std::string> problems;
  for (FrameEvent e = reader.next(); e.kind != FrameEvent::Kind::None; e = reader.next()) {
    if (e.kind == FrameEvent::Kind::Skipped) {
      // Neither this nor an oversized message enters `messages`: the client gets a notification
      // and no reply, as no id was read.
      log("z7: cabeçalho de mensagem inválido ignorado até o próximo Content-Length", 2);
      continue;
    }
    if (e.kind == FrameEvent::Kind::TooLarge) {
      show("z7: mensagem de " + size_text(e.size) + " ignorada: o limite é " + size_text(Server::kMaxMessage), 1);
      continue;
    }
    std::string problem;
    // A failed parse keeps its place as an empty entry, so that its error goes out in order among
    // the other answers.
    messages.push_back(JsonDocument::parse(e.body, &problem));
    problems.push_back(std::move(problem));
  }
  std::unordered_set<std::string> cancelled;
  // The keys are views into the parsed messages, so `messages` must not be changed once this map
  // is being filled.
  std::unordered_map<std::string_view, std::size_t> last_change;  // by URI: the last message that alters it
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!messages[i]) continue;
    const JsonValue m = messages[i]->root();
    const std::string_view method = m["method"].string().value_or("");
    // An id that cannot be read adds "" to the set; the test for an empty id in the dispatching
    // loop keeps that from touching notifications. Only requests of the same piece can be caught,
    // as those of earlier pieces have been answered.
    if (method == "$/cancelRequest") cancelled.insert(id_text(m["params"]["id"]));
    const std::string_view uri = document_uri(m["params"]);
    if ((method == "textDocument/didChange" || method == "textDocument/didClose") && !uri.empty()) {
      // Later messages overwrite earlier ones. With a hover at 0, a didChange at 1 and a hover at
      // 2 for one document, the map holds 1: the first hover is out of date and the second is not.
      last_change[uri] = i;
    }
  }
  // What follows "exit" in the same piece is dropped unanswered.
  for (std::size_t i = 0; i < messages.size() && state != State::Exited; ++i) {
    if (!messages[i]) {
      respond("", failure(error_code::kParseError, "mensagem que nao e JSON: " + problems[i]));
      continue;
    }
    const JsonValue m = messages[i]->root();
    const std::string id = id_text(m["id"]);
    // A message without a document looks up "", which is never a key, so it is never taken for
    // modified.
    const auto change = last_change.find(document_uri(m["params"]));
    const bool modified = change != last_change.end() && change->second > i;
    dispatch(*messages[i], !id.empty() && cancelled.count(id) != 0, modified);
  }
  // After every message of the piece, so that several changes to a document cost one publication.
  // Before initialize and after exit nothing may be published.
  if (state == State::Running || state == State::ShutDown) publish();
}

void Session::dispatch(const JsonDocument& message, bool cancelled, bool modified) {
  const JsonValue m = message.root();
  // This also refuses an array, the batch form of JSON-RPC.
  if (!m.is(JsonKind::Object)) return respond("", failure(error_code::kInvalidRequest, "mensagem que nao e um objeto"));
  const JsonValue method_value = m["method"];
  const JsonValue id_value = m["id"];
  const std::string id = id_text(id_value);
  // An answer to one of our own requests. It must be recognised before the checks below, which
  // would refuse it for having no method.
  if (method_value.missing() && !id.empty() && (!m["result"].missing() || !m["error"].missing())) {
    return response(m);
  }
  const std::optional<std::string_view> method = method_value.string();
  // An id that is present but null still makes a request; its text is then empty, and the next
  // test refuses it.
  const bool is_request = !id_value.missing();
  // A missing "jsonrpc" compares unequal to "2.0" and fails as a wrong one does.
  if (m["jsonrpc"].string() != "2.0" || !method || (is_request && id.empty())) {
    // A malformed notification gets silence, since JSON-RPC allows no reply to a notification; the
    // state checks below keep the same rule.
    if (is_request) respond(id, failure(error_code::kInvalidRequest, "pedido invalido de JSON-RPC 2.0"));
    return;
  }
  const Method* row = method_named(*method);
  const JsonValue params = m["params"];
  // exit is let through so that a client can end a server it never initialized.
  if (state == State::Waiting && *method != "initialize" && *method != "exit") {
    if (is_request) respond(id, failure(error_code::kServerNotInitialized, "o servidor ainda nao recebeu initialize"));
    return;
  }
  if (state == State::ShutDown && *method != "exit") {
    if (is_request) respond(id, failure(error_code::kInvalidRequest, "o servidor ja recebeu shutdown"));
    return;
  }
  if (!is_request) {
    // A notification that is not in the table is ignored without an error.
    if (row != nullptr && row->notification != nullptr) (this->*row->notification)(params);
    return;
  }
  // Tested before `cancelled` and `modified`, so an unknown method is reported as such even when
  // the request was also cancelled.
  if (row == nullptr || row->request == nullptr) {
    return respond(id, failure(error_code::kMethodNotFound, "metodo desconhecido: " + std::string(*method)));
  }
  // Neither a cancelled nor an outdated request runs its method, which spares the analysis it
  // would need. Cancellation goes first when both hold.
  if (cancelled) return respond(id, failure(error_code::kRequestCancelled, "pedido cancelado"));
  if (modified) {
    return respond(id, failure(error_code::kContentModified, "o documento mudou depois do pedido"));
  }
  respond(id, (this->*row->request)(params));
}

// The answer to workspace/configuration: the document's setting.
void Session::response(JsonValue message) {
  auto it = pending.find(id_text(message["id"]));
  // An answer nobody waits for, or a second answer to the same id, has no entry and is dropped.
  if (it == pending.end()) return;
  // Copied, because erasing the entry destroys the string.
  const std::string uri = it->second;
  pending.erase(it);
  OpenDocument* doc = open_document(uri);
  // The document may have been closed between the question and the answer.
  if (doc == nullptr) return;
  std::optional<std::string> value;
  // An error answer has no result, so `value` stays empty and the document falls back to the
  // session's setting. An empty string has the same effect through the next line.
  if (const JsonValue first = message["result"].first(); !first.missing()) value = setting_in(first);
  if (value && value->empty()) value.reset();
  // The usual answer changes nothing; stopping here avoids a second analysis and a repeated
  // publication.
  if (value == doc->setting) return;
  doc->setting = value;
  doc->analysis.reset();
  doc->publish = true;
}

// --- the lifecycle

Reply Session::initialize(JsonValue params) {
  // dispatch lets a second initialize through while Running, so it is refused here, before any
  // capability is overwritten.
  if (state != State::Waiting) return failure(error_code::kInvalidRequest, "o servidor ja recebeu initialize");
  state = State::Running;
  const JsonValue c = params["capabilities"];
  caps.configuration = c["workspace"]["configuration"].boolean().value_or(false);
  const JsonValue text = c["textDocument"];
  caps.related_information = text["publishDiagnostics"]["relatedInformation"].boolean().value_or(false);
  caps.snippets = text["completion"]["completionItem"]["snippetSupport"].boolean().value_or(false);
  caps.hierarchical_symbols = text["documentSymbol"]["hierarchicalDocumentSymbolSupport"].boolean().value_or(false);
  setting = setting_in(params["initializationOptions"]);
  if (setting && setting->empty()) setting.reset();
  const JsonValue folders = params["workspaceFolders"];
  // The first workspace folder wins, then rootUri, then the older rootPath, which is a plain path
  // and not a URI. With none of them `root` stays empty.
  if (std::optional<std::string> p = path_of_uri(folders.first()["uri"].string().value_or(""))) {
    root = *p;
  } else if (std::optional<std::string> r = path_of_uri(params["rootUri"].string().value_or(""))) {
    root = *r;
  } else if (std::optional<std::string_view> path = params["rootPath"].string()) {
    root = std::string(*path);
  }
  JsonWriter w;
  w.begin_object().key("capabilities").begin_object();
  // Columns count UTF-16 code units: a character outside the basic plane takes two.
  w.member("positionEncoding", "utf-16");
  // Change kind 2 is incremental: the client sends edited ranges, which did_change applies to the
  // text it holds. No text comes with a save.
  w.key("textDocumentSync")
      .begin_object()
      .member("openClose", true)
      .member("change", 2)
      .key("save")
      .begin_object()
      .member("includeText", false)
      .end_object()
      .end_object();
  w.member("hoverProvider", true);
  w.key("completionProvider").begin_object().key("triggerCharacters").begin_array().string("#").end_array();
  w.end_object();
  // Typing a space or a comma makes the client ask for the signature again, as the operand under
  // the cursor may have changed.
  w.key("signatureHelpProvider").begin_object().key("triggerCharacters").begin_array().string(" ").string(",");
  w.end_array().end_object();
  w.member("definitionProvider", true).member("referencesProvider", true).member("documentHighlightProvider", true);
  w.member("documentSymbolProvider", true);
  w.key("codeActionProvider").begin_object().key("codeActionKinds").begin_array().string("quickfix").string("source");
  w.end_array().end_object();
  w.key("renameProvider").begin_object().member("prepareProvider", true).end_object();
  w.member("inlayHintProvider", true);
  w.key("semanticTokensProvider").begin_object().key("legend");
  // The client resolves the type numbers in the token data by their place in this legend, so the
  // legend and shown_as must agree: type 5 there is "comment" here.
  write_semantic_legend(w);
  w.member("full", true).member("range", true).end_object();
  // Closes "capabilities"; serverInfo is its sibling in the result.
  w.end_object();
  w.key("serverInfo").begin_object().member("name", "t7tool lsp").member("version", Z7_VERSION).end_object();
  return answer(w.end_object().take());
}

void Session::initialized(JsonValue /*params*/) {
  std::vector<std::string> uris;
  // Covers documents opened between initialize and this message; did_open asks for later ones
  // itself.
  for (const auto& d : documents) uris.push_back(d->uri);
  ask_configuration(uris);
}

Reply Session::shutdown(JsonValue /*params*/) {
  // Only the state changes. The session goes on living to refuse further requests and to receive
  // exit.
  state = State::ShutDown;
  return answer("null");
}

void Session::exit(JsonValue /*params*/) {
  // Reads the old state, so it must come before the assignment below.
  status = state == State::ShutDown ? 0 : 1;
  state = State::Exited;
}

// Accepted without effect: nothing the session writes depends on a trace level.
void Session::set_trace(JsonValue /*params*/) {}

// --- the documents

void Session::did_open(JsonValue params) {
  const JsonValue item = params["textDocument"];
  const std::optional<std::string_view> uri = item["uri"].string();
  const std::optional<std::string_view> text = item["text"].string();
  if (!uri || !text) return;
  OpenDocument d;
  d.uri = std::string(*uri);
  // A URI that names no file, such as that of an unsaved buffer, gives an empty path; the next
  // line then judges the ending by the URI itself.
  d.path = path_of_uri(d.uri).value_or("");
  d.is_description = ends_in_isa(d.path.empty() ? d.uri : d.path) || item["languageId"].string() == "z7isa";
  d.version = item["version"].integer().value_or(0);
  d.text = TextDocument(std::string(*text));
  // A file that appeared since the folders were read may be the description now.
  finder.forget();
  // Both are copied now because `d` is moved from below, before they are needed.
  const bool description = d.is_description;
  const std::string path = d.path;
  // A second didOpen for the same URI replaces the document in its place, which keeps URIs unique
  // in the vector and starts its version, setting and analysis afresh.
  if (OpenDocument* old = open_document(d.uri)) {
    *old = std::move(d);
  } else {
    documents.push_back(std::make_unique<OpenDocument>(std::move(d)));
  }
  // Sources may have been read with the file's content; from now on the editor's text counts.
  if (description) touch_users_of(path);
  ask_configuration({std::string(*uri)});
}

void Session::did_change(JsonValue params) {
  OpenDocument* d = document(params);
  if (d == nullptr) return;
  // Each change is applied to the text the previous one left, since the protocol gives its ranges
  // that way. Their order must be kept.
  for (JsonValue c = params["contentChanges"].first(); !c.missing(); c = c.next()) {
    const std::optional<std::string_view> text = c["text"].string();
    if (!text) continue;
    // A change without a readable range replaces the whole text.
    if (std::optional<Range> range = read_range(c["range"])) {
      d->text.replace(*range, *text);
    } else {
      d->text.replace_all(std::string(*text));
    }
  }
  // Without a version from the client the last one is increased, so that the published diagnostics
  // carry a new number.
  d->version = params["textDocument"]["version"].integer().value_or(d->version + 1);
  ++d->edits;
  // The analysis was made of the old text. The new one is made by the next request or by
  // publish(), whichever comes first, and so once for several changes in a row.
  d->analysis.reset();
  d->publish = true;
  if (d->is_description) touch_users_of(d->path);
}

void Session::did_close(JsonValue params) {
  // A copy: it is used after the document has been erased, for the last notification.
  const std::string uri(document_uri(params));
  auto it = std::find_if(documents.begin(), documents.end(), [&uri](const auto& d) { return d->uri == uri; });
  if (it == documents.end()) return;
  // Read before the erase, which destroys the document.
  const bool description = (*it)->is_description;
  const std::string path = (*it)->path;
  documents.erase(it);
  // Its findings go with it.
  JsonWriter w;
  // An empty list makes the editor remove what it shows; without it the old findings would stay on
  // a closed file.
  notify("textDocument/publishDiagnostics",
         w.begin_object().member("uri", uri).key("diagnostics").begin_array().end_array().end_object().take());
  // With the document gone from `documents`, description_at turns to the file again for the
  // sources that used the editor's text.
  if (description) touch_users_of(path);
}

void Session::did_save(JsonValue params) {
  // Saving a source needs nothing, as its text already came through didChange.
  if (const OpenDocument* d = document(params); d != nullptr && d->is_description) touch_users_of(d->path);
}

void Session::did_change_configuration(JsonValue params) {
  const JsonValue settings = params["settings"];
  // Clients that expect to be asked send null settings here; the setting known so far is then kept
  // and the questions below bring the new values.
  if (!settings.missing() && !settings.is_null()) {
    setting = setting_in(settings);
    if (setting && setting->empty()) setting.reset();
  }
  // The session's setting may decide for any document, so all are analysed again at once. The
  // answers asked for below arrive later, and response() repeats the work only where a document's
  // own setting differs.
  touch_all();
  std::vector<std::string> uris;
  for (const auto& d : documents) uris.push_back(d->uri);
  ask_configuration(uris);
}

void Session::did_change_watched_files(JsonValue /*params*/) {
  // The list of changed files is not looked at. Forgetting the folders lets a new or removed
  // description be noticed, while the stamps in description_at decide which files are read again.
  finder.forget();
  touch_all();
}

OpenDocument* Session::open_document(std::string_view uri) {
  for (const auto& d : documents) {
    // The URIs are compared exactly as the client wrote them. The pointer returned is good until
    // that document is closed.
    if (d->uri == uri) return d.get();
  }
  return nullptr;
}

// The sources read with the description at `path` are read again.
void Session::touch_users_of(const std::string& path) {
  for (const auto& d : documents) {
    // Without an analysis there is nothing out of date to drop.
    if (d->is_description || d->analysis == nullptr) continue;
    const Description* used = d->analysis->description();
    // A source that has no description at all is not skipped: the one that appeared or changed may
    // be what it lacked.
    if (used != nullptr && used->path != path) continue;
    d->analysis.reset();
    d->publish = true;
  }
}

void Session::touch_all() {
  for (const auto& d : documents) {
    d->analysis.reset();
    d->publish = true;
  }
}

// The description at `path`: the editor's text when it is open there, else the file's,
// read again only when it changed.
std::shared_ptr<const Description> Session::description_at(const std::string& path, std::string& problem) {
  const std::string name = file_name(path);
  std::string stamp;
  const OpenDocument* open = nullptr;
  for (const auto& d : documents) {
    // Both paths are normalised, so two spellings of the same file match. A document without a
    // path is left out, since it cannot be the file at `path`.
    if (d->is_description && !d->path.empty() && normal_path(d->path) == normal_path(path)) open = d.get();
  }
  if (open != nullptr) {
    // The text of an open description is identified by its URI and number of edits: after three
    // changes the stamp ends in 3. The leading "editor" sets it apart from a file's stamp.
    stamp = "editor " + open->uri + " " + std::to_string(open->edits);
  } else if (std::optional<std::string> s = files->stamp(path)) {
    stamp = *s;
  } else {
    problem = "A descrição " + path + " não pode ser lida (o arquivo não existe ou não é um arquivo).";
    return nullptr;
  }
  // Creates an empty entry for a new path; its null description fails the test below, so the text
  // is read. If reading then fails, the entry stays as it was.
  CachedDescription& cached = descriptions[path];
  if (cached.description != nullptr && cached.stamp == stamp) return cached.description;
  // The editor's text is turned into the assembler's bytes, so that the scan sees the same kind of
  // input from either source.
  std::optional<std::string> bytes =
      open != nullptr ? std::optional<std::string>(assembler_text(open->text.text()).bytes) : files->read(path);
  if (!bytes) {
    problem = "A descrição " + path + " não pode ser lida.";
    return nullptr;
  }
  auto d = std::make_shared<Description>();
  d->path = path;
  // With the editor's own URI, publish() finds the description among the open documents and does
  // not report it a second time.
  d->uri = open != nullptr ? open->uri : uri_of_path(path);
  d->name = name;
  d->text = std::move(*bytes);
  // Scans the member and not `bytes`, which was moved from in the line above.
  d->scan = scan_description(d->text);
  // A description that does not load is still returned and cached, with the reason in `problem`;
  // null is kept for one that cannot be read. publish() needs the object to show its findings.
  if (!d->scan.inst_found) {
    d->problem = "A descrição " + name + " não carrega: ela não tem a linha $INST (t7tool check " + name +
                 " mostra os seus erros).";
  }
  // Analyses made with the former description keep it alive through their own pointer until they
  // are dropped.
  cached = CachedDescription{stamp, d};
  return d;
}

Analysis& Session::analysis_of(OpenDocument& d) {
  // Made on first need and kept: requests between two changes share one analysis. Whatever alters
  // the text, the setting or the description must reset the pointer, or old answers go on being
  // given.
  if (d.analysis != nullptr) return *d.analysis;
  // The document's own setting goes before the session's.
  const std::optional<std::string>& own = d.setting ? d.setting : setting;
  const DescriptionChoice choice = finder.choose(d.path, own, root);
  std::string problem;
  std::shared_ptr<const Description> description;
  if (choice.from == DescriptionChoice::From::None) {
    problem =
        "Nenhuma descrição do conjunto de instruções: ponha o arquivo .isa do curso (z7.isa) na pasta do fonte ou "
        "numa pasta acima dela, ou diga qual é na configuração z7.descricao do editor.";
  } else {
    description = description_at(choice.path, problem);
  }
  // Logged only when the description differs from the one last named, so that the analysis remade
  // after each edit does not fill the log.
  if (description != nullptr && d.logged != description->path) {
    d.logged = description->path;
    log("z7: " + d.uri + " é lido com a descrição " + description->path +
        (choice.from == DescriptionChoice::From::Setting ? " (da configuração z7.descricao)" : " (da pasta)"));
  }
  // Comes after the log line, because `description` is moved from here. An analysis is made even
  // without a description, with the reason in `problem`.
  d.analysis = std::make_unique<Analysis>(d.text, std::move(description), std::move(problem));
  if (d.analysis->too_large() && !d.told_size) {
    d.told_size = true;
    show("z7: " + d.uri + " tem " + size_text(d.text.text().size()) + "; o servidor analisa fontes de até " +
             size_text(Analysis::kMaxLinted),
         2);
  }
  return *d.analysis;
}

Analysis* Session::analysis(JsonValue params) {
  OpenDocument* d = document(params);
  // Null both for a document that is not open and for a description: the features work on sources
  // only, and their callers answer "null".
  if (d == nullptr || d->is_description) return nullptr;
  return &analysis_of(*d);
}

// First sends the findings of each marked document, collecting on the way the closed descriptions
// whose state changed; those are then reported under their own URIs. Diagnostics go out unasked,
// so nothing here answers a request.
void Session::publish() {
  // The descriptions that do not load, not open in the editor, that a source uses.
  std::vector<const Description*> broken;
  std::vector<std::string> cleared;  // and those that load now
  for (const auto& p : documents) {
    OpenDocument& d = *p;
    if (!d.publish) continue;
    d.publish = false;
    std::string diagnostics;
    if (d.is_description) {
      diagnostics = description_diagnostics(d.text, assembler_text(d.text.text()).bytes);
    } else {
      Analysis& a = analysis_of(d);
      diagnostics = source_diagnostics(a, d.uri, caps);
      const Description* used = a.description();
      // A description open in the editor is reported as a document of its own, in the branch
      // above.
      if (used != nullptr && open_document(used->uri) == nullptr) {
        auto it = flagged.find(used->uri);
        // Sent once for each broken text: when two sources use the same description, the second
        // finds the text already in `flagged` and adds nothing. A description edited but still
        // broken has another text and is sent again.
        if (!used->problem.empty() && (it == flagged.end() || it->second != used->text)) {
          flagged[used->uri] = used->text;
          broken.push_back(used);
        } else if (used->problem.empty() && it != flagged.end()) {
          flagged.erase(it);
          // The URI comes from `used`, since `it` is no longer valid after the erase.
          cleared.push_back(used->uri);
        }
      }
    }
    JsonWriter w;
    // The version tells the editor which state of the text the findings belong to. The
    // descriptions below go without one, as they are not open there.
    w.begin_object().member("uri", d.uri).member("version", d.version).key("diagnostics").raw(diagnostics);
    notify("textDocument/publishDiagnostics", w.end_object().take());
  }
  for (const Description* used : broken) {
    JsonWriter w;
    w.begin_object().member("uri", used->uri).key("diagnostics");
    // The file's bytes are converted to UTF-8 for the text that positions are counted in, while
    // the findings come from the bytes as they are.
    w.raw(description_diagnostics(TextDocument(tool::mixed_to_utf8(used->text)), used->text));
    notify("textDocument/publishDiagnostics", w.end_object().take());
  }
  for (const std::string& uri : cleared) {
    JsonWriter w;
    // The empty list removes the findings sent earlier, now that the description loads.
    notify("textDocument/publishDiagnostics",
           w.begin_object().member("uri", uri).key("diagnostics").begin_array().end_array().end_object().take());
  }
}

// --- the features

// A request about a place of a source: its position read (an error without one), then the
// feature asked of the source's analysis ("null" for a document that is not open).
template <typename Feature>
Reply Session::at_position(JsonValue params, Feature feature) {
  Analysis* a = analysis(params);
  const std::optional<Position> p = read_position(params["position"]);
  // A missing position is an error even when the document is not open, so the client learns of the
  // malformed request in either case.
  if (!p) return failure(error_code::kInvalidParams, "falta a posicao");
  return answer(a == nullptr ? "null" : feature(*a, *p));
}

// The same for a range of a source.
template <typename Feature>
Reply Session::in_range(JsonValue params, Feature feature) {
  Analysis* a = analysis(params);
  const std::optional<Range> range = read_range(params["range"]);
  if (!range) return failure(error_code::kInvalidParams, "falta o intervalo");
  return answer(a == nullptr ? "null" : feature(*a, *range));
}

Reply Session::on_hover(JsonValue params) {
  return at_position(params, [](Analysis& a, Position p) { return hover(a, p); });
}

Reply Session::on_completion(JsonValue params) {
  // Needs the session for `caps`, which decide whether items may be snippets.
  return at_position(params, [this](Analysis& a, Position p) { return completion(a, p, caps); });
}

Reply Session::on_signature_help(JsonValue params) {
  return at_position(params, [](Analysis& a, Position p) { return signature_help(a, p); });
}

Reply Session::on_definition(JsonValue params) {
  // `params` is captured by value, but it refers to the parsed message, which feed keeps until the
  // reply is written.
  return at_position(params, [params](Analysis& a, Position p) { return definition(a, document_uri(params), p); });
}

Reply Session::on_references(JsonValue params) {
  // A client that does not say gets the definitions among the references.
  const bool with_definitions = params["context"]["includeDeclaration"].boolean().value_or(true);
  return at_position(params, [params, with_definitions](Analysis& a, Position p) {
    return references(a, document_uri(params), p, with_definitions);
  });
}

Reply Session::on_highlight(JsonValue params) {
  return at_position(params, [](Analysis& a, Position p) { return document_highlight(a, p); });
}

Reply Session::on_prepare_rename(JsonValue params) {
  return at_position(params, [](Analysis& a, Position p) { return prepare_rename(a, p); });
}

Reply Session::on_rename(JsonValue params) {
  // Not built on at_position, because a new name is needed too and the feature itself can refuse.
  Analysis* a = analysis(params);
  const std::optional<Position> p = read_position(params["position"]);
  const std::optional<std::string_view> name = params["newName"].string();
  if (!p || !name) return failure(error_code::kInvalidParams, "faltam a posicao ou o novo nome");
  if (a == nullptr) return answer("null");
  std::string problem;
  std::string edit = rename(*a, document_uri(params), *p, *name, problem);
  // A refused rename becomes an error with its reason, which the editor can show; "null" would
  // look like a rename with nothing to change.
  if (!problem.empty()) return failure(error_code::kRequestFailed, problem);
  return answer(std::move(edit));
}

Reply Session::on_symbols(JsonValue params) {
  Analysis* a = analysis(params);
  return answer(a == nullptr ? "null" : document_symbols(*a, document_uri(params), caps));
}

Reply Session::on_inlay_hints(JsonValue params) {
  return in_range(params, [](Analysis& a, const Range& r) { return inlay_hints(a, r); });
}

Reply Session::on_semantic_tokens(JsonValue params) {
  Analysis* a = analysis(params);
  // No range means the tokens of the whole document.
  return answer(a == nullptr ? "null" : semantic_tokens(*a, nullptr));
}

Reply Session::on_semantic_tokens_range(JsonValue params) {
  // The range filters by line only: every word on its first and last lines is included, whatever
  // the columns.
  return in_range(params, [](Analysis& a, const Range& r) { return semantic_tokens(a, &r); });
}

Reply Session::on_code_action(JsonValue params) {
  return in_range(params, [this, params](Analysis& a, const Range& r) {
    // The client's context goes along as it came, next to the range.
    return code_actions(a, document_uri(params), r, params["context"], caps);
  });
}

Server::Server(std::unique_ptr<Files> files) : session_(std::make_unique<Session>(std::move(files))) {}
// Defined here, where Session is a complete type, as destroying the unique_ptr to it requires.
Server::~Server() = default;

std::string Server::feed(std::string_view bytes) {
  Session& s = *session_;
  // After exit, bytes are ignored and the result is empty.
  if (s.state != Session::State::Exited) s.feed(bytes);
  std::string out;
  // Hands over everything gathered and leaves the session's buffer empty for the next piece.
  out.swap(s.out);
  return out;
}

bool Server::exited() const { return session_->state == Session::State::Exited; }
// Reads 1 until exit arrives, which is also the status for a client that just closes its end.
int Server::exit_status() const { return session_->status; }

}  // namespace z7::lsp
