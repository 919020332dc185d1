// The helpers of lsp_test.hpp.
#include "lsp_test.hpp"

#include <fstream>
#include <iterator>

#include "tool/json.hpp"

namespace lsptest {

// Opened in binary so that the line ends reach the tests as they are in the file. If the file
// cannot be opened, the result is an empty string.
std::string bundled_isa() {
  std::ifstream in(std::string(Z7_SOURCE_DIR) + "/examples/z7.isa", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The limit of 1 GiB keeps large answers from being reported as too large. The bytes must end
// exactly at the end of a frame, or the check on pending fails; a body that is not JSON fails the
// test and is left out.
std::vector<std::string> messages_of(const std::string& bytes) {
  std::vector<std::string> out;
  z7::lsp::FrameReader reader(std::size_t{1} << 30);
  reader.feed(bytes);
  for (z7::lsp::FrameEvent e = reader.next(); e.kind != z7::lsp::FrameEvent::Kind::None; e = reader.next()) {
    EXPECT_EQ(e.kind, z7::lsp::FrameEvent::Kind::Body);
    std::optional<z7::tool::JsonDocument> doc = z7::tool::JsonDocument::parse(e.body);
    EXPECT_TRUE(doc.has_value()) << e.body;
    if (doc) out.push_back(doc->root().text());
  }
  EXPECT_FALSE(reader.pending());
  return out;
}

Client::Client(std::map<std::string, std::string> files)
    : server_(std::make_unique<z7::lsp::Server>(std::make_unique<MemoryFiles>(std::move(files)))) {}

std::vector<std::string> Client::raw(const std::string& bytes) { return messages_of(server_->feed(bytes)); }

// The frames are joined and fed in one call, so the answers to all the messages come back in one
// list.
std::vector<std::string> Client::send(const std::vector<std::string>& messages) {
  std::string bytes;
  for (const std::string& m : messages) bytes += z7::lsp::frame(m);
  return raw(bytes);
}

// Both arguments are spliced in unquoted, so they must already be JSON values. If the ASSERT
// fails, only this function returns, and initialized is not sent.
void Client::start(const std::string& capabilities, const std::string& options) {
  const std::vector<std::string> answer =
      send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":)" + capabilities +
           R"(,"initializationOptions":)" + options + "}}");
  ASSERT_EQ(answer.size(), 1u);
  send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
}

std::vector<std::string> Client::open(const std::string& uri, const std::string& text, const std::string& language) {
  return send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" + quoted(uri) +
              R"(,"languageId":)" + quoted(language) + R"(,"version":1,"text":)" + quoted(text) + "}}}");
}

// The id is compared as JSON text, so a string id must be passed with its quotes. Messages with a
// method are passed over, since a request from the server may carry the same id.
std::string with_id(const std::vector<std::string>& messages, const std::string& id) {
  for (const std::string& m : messages) {
    Parsed p = parsed(m);
    if (!p["id"].missing() && p["id"].text() == id && p["method"].missing()) return m;
  }
  return "";
}

std::vector<std::string> with_method(const std::vector<std::string>& messages, const std::string& method) {
  std::vector<std::string> out;
  for (const std::string& m : messages) {
    if (parsed(m)["method"].string() == method) out.push_back(m);
  }
  return out;
}

std::string quoted(const std::string& text) { return z7::tool::json_string(text); }

Parsed parsed(const std::string& json) { return Parsed{z7::tool::JsonDocument::parse(json)}; }

}  // namespace lsptest
