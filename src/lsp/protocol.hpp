// The pieces of the protocol's JSON that every feature reads and writes: positions and
// ranges, locations, what the client said it can show, and the error codes of JSON-RPC
// and of the protocol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/documents.hpp"
#include "tool/json.hpp"
#include "tool/json_value.hpp"

namespace z7::lsp {

namespace error_code {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
inline constexpr int kRequestCancelled = -32800;
inline constexpr int kContentModified = -32801;
}  // namespace error_code

// What the client's capabilities allow the answers to hold.
struct ClientCaps {
  bool configuration = false;         // it answers workspace/configuration
  bool related_information = false;   // a diagnostic's notes as related information
  bool snippets = false;              // completion items as snippets
  bool hierarchical_symbols = false;  // documentSymbol as a tree
  bool markdown_hover = false;
};

// The severities of a diagnostic.
inline constexpr int kSeverityError = 1;
inline constexpr int kSeverityWarning = 2;
inline constexpr int kSeverityInformation = 3;

std::optional<Position> read_position(tool::JsonValue v);
std::optional<Range> read_range(tool::JsonValue v);
void write_position(tool::JsonWriter& w, Position p);
void write_range(tool::JsonWriter& w, const Range& r);
void write_location(tool::JsonWriter& w, std::string_view uri, const Range& r);

}  // namespace z7::lsp
