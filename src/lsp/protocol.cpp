// Positions, ranges and locations read from and written to the protocol's JSON. A
// position is two integers from 0; one past the document is clamped where it is used.
#include "lsp/protocol.hpp"

namespace z7::lsp {

std::optional<Position> read_position(tool::JsonValue v) {
  const std::optional<std::int64_t> line = v["line"].integer();
  const std::optional<std::int64_t> character = v["character"].integer();
  if (!line || !character || *line < 0 || *character < 0) return std::nullopt;
  return Position{*line, *character};
}

std::optional<Range> read_range(tool::JsonValue v) {
  const std::optional<Position> start = read_position(v["start"]);
  const std::optional<Position> end = read_position(v["end"]);
  if (!start || !end) return std::nullopt;
  return Range{*start, *end};
}

void write_position(tool::JsonWriter& w, Position p) {
  w.begin_object().member("line", p.line).member("character", p.character).end_object();
}

void write_range(tool::JsonWriter& w, const Range& r) {
  w.begin_object().key("start");
  write_position(w, r.start);
  w.key("end");
  write_position(w, r.end);
  w.end_object();
}

void write_location(tool::JsonWriter& w, std::string_view uri, const Range& r) {
  w.begin_object().member("uri", uri).key("range");
  write_range(w, r);
  w.end_object();
}

}  // namespace z7::lsp
