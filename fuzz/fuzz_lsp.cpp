// Fuzz target: the language server's message handler. After initialize and the opening of
// a source read with the bundled description, the input is a run of records, each opened
// by a byte that says what it is: raw bytes fed as they are (frames good and bad, cut
// anywhere), an incremental change at positions of the input's choosing (beyond the text
// too), a whole new text, the description opened in the editor with a text of the input,
// or a request of any method at any position. Every answer must be a frame of JSON, and,
// unless raw bytes may have left a frame open that swallows what follows, every request
// of the records must be answered. Files are held in memory: nothing is
// read from or written to the disk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/framing.hpp"
#include "lsp/server.hpp"
#include "lsp/workspace.hpp"
#include "sandbox.hpp"
#include "tool/json.hpp"
#include "tool/json_value.hpp"

namespace {

// The input read from its front: a byte, a number in a range, a text whose length the
// byte before it gives.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t remaining() const { return size_ - at_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int in_range(int low, int high) { return low + byte() % (high - low + 1); }
  std::string text(std::size_t longest) {
    std::size_t n = byte();
    if (longest > 255) n = n * 256 + byte();
    n = std::min({n % (longest + 1), remaining()});
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_lsp: %s\n", what);
  std::abort();
}

class Files : public z7::lsp::Files {
 public:
  std::optional<std::string> read(const std::string& path) override {
    if (path == "/curso/z7.isa") return z7fuzz::bundled_description();
    return std::nullopt;
  }
  std::optional<std::string> stamp(const std::string& path) override {
    if (path == "/curso/z7.isa") return "1";
    return std::nullopt;
  }
  std::vector<std::string> descriptions_in(const std::string& folder) override {
    if (folder == "/curso") return {"z7.isa"};
    return {};
  }
};

constexpr std::string_view kSource = "file:///curso/p.asm";
constexpr std::string_view kDescription = "file:///curso/z7.isa";

// clang-format off
constexpr std::string_view kMethods[] = {
    "textDocument/hover", "textDocument/completion", "textDocument/signatureHelp", "textDocument/definition",
    "textDocument/references", "textDocument/documentHighlight", "textDocument/prepareRename",
    "textDocument/rename", "textDocument/documentSymbol", "textDocument/inlayHint",
    "textDocument/semanticTokens/full", "textDocument/semanticTokens/range", "textDocument/codeAction",
    "shutdown", "initialize", "no/such",
};
// clang-format on

std::string position(Input& in) {
  return "{\"line\":" + std::to_string(in.in_range(-1, 40)) + ",\"character\":" + std::to_string(in.in_range(-1, 90)) +
         "}";
}

std::string range(Input& in) { return "{\"start\":" + position(in) + ",\"end\":" + position(in) + "}"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  z7::lsp::Server server(std::make_unique<Files>());
  std::string written;
  const auto send = [&](const std::string& body) { written += server.feed(z7::lsp::frame(body)); };
  send(
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"rootUri":"file:///curso","capabilities":)"
      R"({"workspace":{"configuration":false},"textDocument":{"publishDiagnostics":{"relatedInformation":true},)"
      R"("completion":{"completionItem":{"snippetSupport":true}},"documentSymbol":{"hierarchicalDocumentSymbolSupport":true}}}}})");
  send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  const std::string document = "{\"uri\":" + z7::tool::json_string(kSource) + "}";
  send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" +
       z7::tool::json_string(kSource) + R"(,"languageId":"z7asm","version":1,"text":)" +
       z7::tool::json_string(z7fuzz::bundled_source()) + "}}}");
  std::set<std::int64_t> asked;
  std::int64_t next_id = 1000000;
  int version = 1;
  bool raw = false;
  while (in.remaining() > 0 && !server.exited()) {
    const std::string params_start = "{\"textDocument\":" + document;
    switch (in.in_range(0, 4)) {
      case 0:
        written += server.feed(in.text(512));
        raw = true;
        break;
      case 1:
        send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":)" +
             z7::tool::json_string(kSource) + ",\"version\":" + std::to_string(++version) +
             "},\"contentChanges\":[{\"range\":" + range(in) + ",\"text\":" + z7::tool::json_string(in.text(64)) +
             "}]}}");
        break;
      case 2:
        send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":)" +
             z7::tool::json_string(kSource) + ",\"version\":" + std::to_string(++version) +
             "},\"contentChanges\":[{\"text\":" + z7::tool::json_string(in.text(4096)) + "}]}}");
        break;
      case 3:
        send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" +
             z7::tool::json_string(kDescription) + R"(,"languageId":"z7isa","version":1,"text":)" +
             z7::tool::json_string(in.text(4096)) + "}}}");
        break;
      default: {
        const std::string_view method =
            kMethods[static_cast<std::size_t>(in.in_range(0, static_cast<int>(std::size(kMethods)) - 1))];
        const std::int64_t id = next_id++;
        asked.insert(id);
        send("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":" + z7::tool::json_string(method) +
             ",\"params\":" + params_start + ",\"position\":" + position(in) + ",\"range\":" + range(in) +
             ",\"newName\":" + z7::tool::json_string(in.text(12)) +
             ",\"context\":{\"diagnostics\":[],\"includeDeclaration\":true}}}");
        break;
      }
    }
  }
  // Every frame is JSON, and each request of the records has its answer.
  z7::lsp::FrameReader reader(std::size_t{1} << 30);
  reader.feed(written);
  for (z7::lsp::FrameEvent e = reader.next(); e.kind != z7::lsp::FrameEvent::Kind::None; e = reader.next()) {
    require(e.kind == z7::lsp::FrameEvent::Kind::Body, "a frame the server wrote is not whole");
    const std::optional<z7::tool::JsonDocument> doc = z7::tool::JsonDocument::parse(e.body);
    require(doc.has_value(), "the server wrote a body that is not JSON");
    const std::optional<std::int64_t> id = doc->root()["id"].integer();
    if (id && doc->root()["method"].missing()) asked.erase(*id);
  }
  require(!reader.pending(), "the server left a frame unfinished");
  require(raw || server.exited() || asked.empty(), "a request got no answer");
  return 0;
}
