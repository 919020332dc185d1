// Helpers of the language server's tests: files held in memory in place of the disk, and
// a client that frames messages, feeds them to the handler and reads its answers back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lsp/framing.hpp"
#include "lsp/server.hpp"
#include "lsp/workspace.hpp"
#include "tool/json_value.hpp"

namespace lsptest {

// Files by path; a folder's descriptions are the files directly in it whose names end
// in ".isa".
class MemoryFiles : public z7::lsp::Files {
 public:
  explicit MemoryFiles(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::optional<std::string> read(const std::string& path) override {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> stamp(const std::string& path) override {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return std::to_string(it->second.size()) + ":" + it->second;
  }
  std::vector<std::string> descriptions_in(const std::string& folder) override {
    std::vector<std::string> names;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (const auto& [path, text] : files_) {
      if (path.rfind(prefix, 0) != 0) continue;
      const std::string name = path.substr(prefix.size());
      if (name.find('/') == std::string::npos && name.size() > 4 && name.substr(name.size() - 4) == ".isa") {
        names.push_back(name);
      }
    }
    return names;
  }

 private:
  std::map<std::string, std::string> files_;
};

std::string bundled_isa();

// The messages the handler wrote, read back from their frames.
std::vector<std::string> messages_of(const std::string& bytes);

// A client of an in-process server.
class Client {
 public:
  explicit Client(std::map<std::string, std::string> files = {});

  // Feeds bytes as they are and returns each message the server wrote, as compact JSON.
  std::vector<std::string> raw(const std::string& bytes);
  // Frames each message and feeds them all in one piece.
  std::vector<std::string> send(const std::vector<std::string>& messages);
  std::vector<std::string> send(const std::string& message) { return send(std::vector<std::string>{message}); }
  // initialize (with the capabilities given) and initialized.
  void start(const std::string& capabilities = "{}", const std::string& options = "null");
  // didOpen of a source; the messages written.
  std::vector<std::string> open(const std::string& uri, const std::string& text, const std::string& language = "z7asm");

  z7::lsp::Server& server() { return *server_; }

 private:
  std::unique_ptr<z7::lsp::Server> server_;
};

// The first message among `messages` with this id (as JSON text: "1", "\"a\""), or with
// this method; "" for none.
std::string with_id(const std::vector<std::string>& messages, const std::string& id);
std::vector<std::string> with_method(const std::vector<std::string>& messages, const std::string& method);

// A JSON string for `text`.
std::string quoted(const std::string& text);

// A value read from JSON text, kept with its document.
struct Parsed {
  std::optional<z7::tool::JsonDocument> doc;
  z7::tool::JsonValue operator[](std::string_view key) const { return doc ? doc->root()[key] : z7::tool::JsonValue(); }
  z7::tool::JsonValue root() const { return doc ? doc->root() : z7::tool::JsonValue(); }
};
Parsed parsed(const std::string& json);

}  // namespace lsptest
