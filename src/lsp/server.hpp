// t7tool's language server as a function from the bytes the client sends to the bytes it
// answers: JSON-RPC 2.0 messages in the base protocol's frames, the lifecycle of LSP 3.17
// (initialize, initialized, shutdown, exit), the documents kept in sync, lint's findings
// published after every change, and the language features. It reads the files the
// documents' descriptions live in through `Files`; it writes nothing but its answers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lsp/workspace.hpp"

namespace z7::lsp {

struct Session;

class Server {
 public:
  // Messages longer than this are dropped, with a message to the client.
  static constexpr std::size_t kMaxMessage = std::size_t{64} << 20;

  explicit Server(std::unique_ptr<Files> files);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Reads `bytes` (any piece of the client's stream) and returns what the server writes
  // for the messages they complete: answers, notifications and its own requests, framed.
  // The diagnostics of documents that changed go out after the other messages of the piece.
  std::string feed(std::string_view bytes);

  // After "exit": nothing more is read, and the process ends with exit_status(): 0 when
  // "shutdown" came before, else 1.
  bool exited() const;
  int exit_status() const;

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace z7::lsp
