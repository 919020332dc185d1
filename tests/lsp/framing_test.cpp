// The base protocol's frames: bodies cut whole from pieces of any size, a malformed header
// dropped up to the next Content-Length, a body over the limit dropped as it comes.
#include "lsp/framing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using z7::lsp::FrameEvent;
using z7::lsp::FrameReader;

// What a reader makes of `input` fed in pieces of `piece` bytes: each body, "skipped" or
// "too large N".
std::vector<std::string> events(const std::string& input, std::size_t piece, std::size_t limit = 100) {
  FrameReader reader(limit);
  std::vector<std::string> out;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.feed(input.substr(at, piece));
    for (FrameEvent e = reader.next(); e.kind != FrameEvent::Kind::None; e = reader.next()) {
      if (e.kind == FrameEvent::Kind::Body) out.push_back(e.body);
      if (e.kind == FrameEvent::Kind::Skipped) out.emplace_back("skipped");
      if (e.kind == FrameEvent::Kind::TooLarge) out.push_back("too large " + std::to_string(e.size));
    }
  }
  return out;
}

TEST(Framing, CutsBodiesFromPiecesOfAnySize) {
  const std::string input = z7::lsp::frame("{\"a\":1}") +
                            "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n" +
                            "content-length: 2\r\n\r\n[]" + z7::lsp::frame("");
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, input.size()}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(events(input, piece), (std::vector<std::string>{"{\"a\":1}", "[]", ""}));
  }
  EXPECT_EQ(z7::lsp::frame("{}"), "Content-Length: 2\r\n\r\n{}");
}

TEST(Framing, SkipsMalformedHeadersToTheNextContentLength) {
  struct Case {
    std::string input;
    std::vector<std::string> events;
  };
  const std::string good = z7::lsp::frame("ok");
  // clang-format off
  const std::vector<Case> cases = {
      {"Content-Length: x\r\n\r\n" + good, {"skipped", "ok"}},                        // not a number
      {"Content-Length: 2\r\nContent-Length: 2\r\n\r\n" + good, {"skipped", "ok"}},  // named twice
      {"Content-Type: text\r\n\r\nzz" + good, {"skipped", "ok"}},                     // no length at all
      {"garbage\r\n\r\n" + good, {"skipped", "ok"}},                                  // no "Name: value"
      {"Content-Length: -1\r\n\r\n" + good, {"skipped", "ok"}},
      {std::string(5000, 'x') + good, {"skipped", "ok"}},                             // a header never ended
      {"Content-Length: 999999999999999999999999\r\n\r\n" + good, {"skipped", "ok"}},
      {"Content-Length: 150\r\n\r\n" + std::string(150, 'b') + good, {"too large 150", "ok"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{64}, c.input.size()}) {
      SCOPED_TRACE(c.input.substr(0, 40) + " / " + std::to_string(piece));
      EXPECT_EQ(events(c.input, piece), c.events);
    }
  }
}

TEST(Framing, WaitsForTheWholeBody) {
  FrameReader reader(100);
  reader.feed("Content-Length: 5\r\n\r\nabc");
  EXPECT_EQ(reader.next().kind, FrameEvent::Kind::None);
  EXPECT_TRUE(reader.pending());
  reader.feed("de");
  const FrameEvent e = reader.next();
  EXPECT_EQ(e.kind, FrameEvent::Kind::Body);
  EXPECT_EQ(e.body, "abcde");
  EXPECT_FALSE(reader.pending());
}

}  // namespace
