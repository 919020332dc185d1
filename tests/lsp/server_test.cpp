// The message handler: the lifecycle, bad input of every kind (after each of which it goes
// on answering), cancelled and outdated requests, lint run once per piece of changes, and
// which description each source is read with, each told in a diagnostic when it fails.
#include "lsp/server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "lsp/framing.hpp"
#include "lsp/lsp.hpp"
#include "lsp_test.hpp"

namespace {

using lsptest::Client;
using lsptest::parsed;
using lsptest::quoted;
using lsptest::with_id;
using lsptest::with_method;

// The source lies in /curso, the folder where course() puts z7.isa, so the search by folder finds
// that description without a setting. The path itself is in no MemoryFiles here: the source's text
// reaches the server through didOpen.
const std::string kUri = "file:///curso/p.asm";

// `method` and `params` are spliced in as they are, so `params` has to be valid JSON already. The
// id is written as a number, and its answer is looked up with the same digits as text: id 7 with
// with_id(out, "7"). Framing is left to Client::send.
std::string request(int id, const std::string& method, const std::string& params = "{}") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params + "}";
}

// Without an id the message asks for no answer, so the tests judge a notification by the messages
// the server publishes or by a later request.
std::string notification(const std::string& method, const std::string& params = "{}") {
  return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

// Yields the whole params object, closing brace included. Line and character count from 0, and the
// character counts UTF-16 code units, the encoding the server names in its answer to initialize.
std::string at(const std::string& uri, int line, int character) {
  return R"({"textDocument":{"uri":)" + quoted(uri) + R"(},"position":{"line":)" + std::to_string(line) +
         R"(,"character":)" + std::to_string(character) + "}}";
}

// `changes` is the JSON array itself. An element with a range replaces that stretch of the text;
// one with "text" alone replaces the whole document, as several tests below do to start afresh.
std::string change(const std::string& uri, int version, const std::string& changes) {
  return notification("textDocument/didChange", R"({"textDocument":{"uri":)" + quoted(uri) + R"(,"version":)" +
                                                    std::to_string(version) + R"(},"contentChanges":)" + changes + "}");
}

// Gives 0 when the message has no error, and also for the "" that with_id returns when no answer
// came. No test expects the code 0 from here, so a lost answer fails the comparison.
int error_code(const std::string& message) {
  return static_cast<int>(parsed(message)["error"]["code"].integer().value_or(0));
}

// The diagnostics published for `uri` among the messages, the last of them.
lsptest::Parsed diagnostics(const std::vector<std::string>& messages, const std::string& uri) {
  // A publication replaces the whole list its URI had, so a later one overrides an earlier one
  // here. The Parsed is returned rather than a value of it, because it holds the document its
  // values are read from; callers that walk the list keep it in a variable for that long.
  lsptest::Parsed last;
  for (const std::string& m : with_method(messages, "textDocument/publishDiagnostics")) {
    lsptest::Parsed p = parsed(m);
    if (p["params"]["uri"].string() == uri) last = std::move(p);
  }
  return last;
}

std::map<std::string, std::string> course() { return {{"/curso/z7.isa", lsptest::bundled_isa()}}; }

// Takes one server through the states in order: before initialize, running, shut down, exited. The
// order of the calls is the test, as the same hover gets -32002 in the first state and -32600
// after shutdown.
TEST(Server, Lifecycle) {
  Client client(course());
  std::vector<std::string> out = client.send(request(1, "textDocument/hover", at(kUri, 0, 0)));
  EXPECT_EQ(error_code(with_id(out, "1")), -32002);
  // A notification before initialize is dropped in silence, even one whose params lack the
  // document: there is no id to send an error to.
  EXPECT_TRUE(client.send(notification("textDocument/didOpen", "{}")).empty());
  out = client.send(request(2, "initialize", R"({"capabilities":{}})"));
  lsptest::Parsed init = parsed(with_id(out, "2"));
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"].string(), "utf-16");
  EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"].integer(), 2);
  // initialize is accepted once; a second one is an invalid request and not a restart.
  EXPECT_EQ(error_code(with_id(client.send(request(3, "initialize", "{}")), "3")), -32600);
  EXPECT_EQ(parsed(with_id(client.send(request(4, "shutdown")), "4"))["result"].text(), "null");
  EXPECT_EQ(error_code(with_id(client.send(request(5, "textDocument/hover", at(kUri, 0, 0))), "5")), -32600);
  // shutdown alone leaves the server waiting for exit. The status is 0 because shutdown came
  // first; the second client below skips it and ends with 1.
  EXPECT_FALSE(client.server().exited());
  EXPECT_TRUE(client.send(notification("exit")).empty());
  EXPECT_TRUE(client.server().exited());
  EXPECT_EQ(client.server().exit_status(), 0);
  // Nothing is read after exit.
  EXPECT_TRUE(client.send(request(6, "shutdown")).empty());

  Client abrupt(course());
  abrupt.start();
  abrupt.send(notification("exit"));
  EXPECT_TRUE(abrupt.server().exited());
  EXPECT_EQ(abrupt.server().exit_status(), 1);
}

// All cases go to the same client, so whatever state a bad message leaves behind is carried into
// the cases after it. Their order therefore matters.
TEST(Server, BadInputIsAnsweredAndTheServerGoesOn) {
  Client client(course());
  client.start();
  struct Case {
    std::string bytes;
    int code;  // of the error answered, 0 for no answer
  };
  std::string rest_of_dropped;  // what is left of the body of 80,000,000 bytes below
  rest_of_dropped.resize(79'999'000, 'x');
  // clang-format off
  const std::vector<Case> cases = {
      {z7::lsp::frame("{not json"), -32700},
      {z7::lsp::frame("[1, 2]"), -32600},
      {z7::lsp::frame(R"({"id":9,"method":"shutdown"})"), -32600},                 // no "jsonrpc"
      {z7::lsp::frame(R"({"jsonrpc":"2.0","id":[1],"method":"shutdown"})"), -32600}, // an id JSON-RPC has not
      {z7::lsp::frame(request(9, "textDocument/formatting")), -32601},
      {z7::lsp::frame(notification("textDocument/unknown")), 0},
      {z7::lsp::frame(request(9, "textDocument/hover", R"({"textDocument":{"uri":"x"}})")), -32602},
      {"Content-Length: zz\r\n\r\n{}", 0},
      {"Content-Length: 80000000\r\n\r\n" + std::string(1000, 'x'), 0},  // dropped as it comes
      {rest_of_dropped, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Cut to 60 bytes because a case can be tens of millions of bytes long, and the trace is
    // printed with a failure.
    SCOPED_TRACE(c.bytes.substr(0, 60));
    // raw, not send: the cases carry their own frames, some of them broken on purpose.
    const std::vector<std::string> out = client.raw(c.bytes);
    // No answer does not mean no output: the server may still write notifications, which are told
    // from answers by having no id.
    if (c.code == 0) {
      for (const std::string& m : out) EXPECT_TRUE(parsed(m)["id"].missing()) << m;
    } else {
      // An ASSERT, because out[0] is read next and would be out of bounds with no message.
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(error_code(out[0]), c.code);
    }
    // And the next request is answered.
    const std::vector<std::string> next = client.send(request(100, "textDocument/hover", at(kUri, 0, 0)));
    EXPECT_EQ(parsed(with_id(next, "100"))["result"].text(), "null");
  }
}

TEST(Server, DiagnosticsOfASourceWithTheirCodesRangesNotesAndAjuda) {
  const std::string source = "        .CODE\n        LDL  R1, #5 // soma\n        RETURN\n        .ENDCODE\n";
  for (const bool related : {true, false}) {
    SCOPED_TRACE(related);
    Client client(course());
    client.start(related ? R"({"textDocument":{"publishDiagnostics":{"relatedInformation":true}}})" : "{}");
    lsptest::Parsed published = diagnostics(client.open(kUri, source), kUri);
    const z7::tool::JsonValue list = published["params"]["diagnostics"];
    ASSERT_EQ(list.size(), 2u) << published.root().text();
    const z7::tool::JsonValue comment = list.first();
    EXPECT_EQ(comment["code"].string(), "101");
    EXPECT_EQ(comment["severity"].integer(), 1);
    // Eight spaces, "LDL", two spaces, "R1,", a space, "#5" and a space take up columns 0 to 19,
    // so // starts at 20. The end is exclusive, hence 22.
    EXPECT_EQ(comment["range"].text(), R"({"start":{"line":1,"character":20},"end":{"line":1,"character":22}})");
    EXPECT_EQ(comment["message"].string(),
              "Instrucao com formato invalido.\najuda: um comentario comeca com ;: ; soma");
    const z7::tool::JsonValue mnemonic = comment.next();
    const std::string note = "RETURN nao e uma instrucao de z7.isa";
    if (related) {
      EXPECT_EQ(mnemonic["relatedInformation"].first()["message"].string(), note);
      EXPECT_EQ(mnemonic["relatedInformation"].first()["location"]["uri"].string(), kUri);
    } else {
      EXPECT_TRUE(mnemonic["relatedInformation"].missing());
      EXPECT_NE(mnemonic["message"].string()->find("\nnota: " + note), std::string_view::npos);
    }
  }
}

TEST(Server, ALaterCancelOrChangeOfTheSamePieceAnswersARequestWithoutStaleText) {
  Client client(course());
  client.start();
  client.open(kUri, "        ADD R1, R2\n");
  // Client::send feeds both messages in one piece, so the handler meets the cancel before it has
  // answered the hover, which then gets -32800. In two calls the hover would have its answer
  // before the cancel came.
  std::vector<std::string> out =
      client.send({request(7, "textDocument/hover", at(kUri, 0, 8)), notification("$/cancelRequest", R"({"id":7})")});
  EXPECT_EQ(error_code(with_id(out, "7")), -32800);
  out = client.send(
      {request(8, "textDocument/hover", at(kUri, 0, 8)),
       change(kUri, 2,
              R"([{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":11}},"text":"SUB"}])"),
       request(9, "textDocument/hover", at(kUri, 0, 8))});
  // Request 8 was asked about the text with ADD, which the change after it replaced at columns 8
  // to 11, so it is refused as outdated (-32801) and not answered from either text.
  EXPECT_EQ(error_code(with_id(out, "8")), -32801);
  // The request after the change is answered from the text as changed.
  EXPECT_EQ(parsed(with_id(out, "9"))["result"]["contents"]["value"].string()->substr(0, 3), "SUB");
  // Changes of one piece are linted once, as the last one leaves the text.
  std::vector<std::string> edits;
  // Five changes of the whole text, versions 3 to 7, fed in one piece. One publication must come
  // out, marked with version 7.
  for (int v = 3; v < 8; ++v) edits.push_back(change(kUri, v, R"([{"text":"        ADD R1\n"}])"));
  out = client.send(edits);
  const std::vector<std::string> published = with_method(out, "textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(parsed(published[0])["params"]["version"].integer(), 7);
  EXPECT_EQ(parsed(published[0])["params"]["diagnostics"].size(), 1u);
}

// A line or column past the end counts as the end of the text, both for a question and for an
// edit, where a wrong clamp would put the client's and the server's texts out of step.
TEST(Server, PositionsBeyondTheDocumentAreClamped) {
  Client client(course());
  client.start();
  client.open(kUri, "        ADD R1, R2\n");
  std::vector<std::string> out = client.send(request(1, "textDocument/hover", at(kUri, 999, 99999999)));
  EXPECT_EQ(parsed(with_id(out, "1"))["result"].text(), "null");
  out = client.send(change(
      kUri, 2, R"([{"range":{"start":{"line":50,"character":0},"end":{"line":60,"character":9}},"text":"  HLT\n"}])"));
  EXPECT_EQ(diagnostics(out, kUri)["params"]["diagnostics"].size(), 0u);
  out = client.send(request(2, "textDocument/hover", at(kUri, 1, 3)));
  EXPECT_EQ(parsed(with_id(out, "2"))["result"]["contents"]["value"].string()->substr(0, 3), "HLT");
}

TEST(Server, ADocumentTooLargeIsKeptButNotLinted) {
  Client client(course());
  client.start();
  // 50 MB of lines, written as JSON at once.
  std::string big;
  while (big.size() < std::size_t{50} << 20) big += "        ADD R1, R2 ; uma linha comum de um programa\\n";
  // Built by hand and not with Client::open: `big` already holds its line ends as the JSON escape
  // \n, so it goes between the quotes as it is.
  const std::vector<std::string> out =
      client.send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" +
                  quoted(kUri) + R"(,"languageId":"z7asm","version":1,"text":")" + big + "\"}}}");
  // The user is told once in a message, and the single diagnostic that stands in for the lint says
  // the same on the document.
  ASSERT_EQ(with_method(out, "window/showMessage").size(), 1u);
  const lsptest::Parsed list_message = diagnostics(out, kUri);
  const z7::tool::JsonValue list = list_message["params"]["diagnostics"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(list.first()["message"].string()->find("grande demais"), std::string_view::npos);
  // It stays in sync, and the server goes on answering.
  client.send(
      change(kUri, 2, R"([{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"text":";"}])"));
  EXPECT_EQ(parsed(with_id(client.send(request(3, "textDocument/hover", at(kUri, 0, 9))), "3"))["result"].text(),
            "null");
  // Replacing the text with a small one brings the lint back: the limit is judged on the present
  // text, not remembered from the opening.
  const std::vector<std::string> small = client.send(change(kUri, 3, R"([{"text":"        ADD R1\n"}])"));
  EXPECT_EQ(diagnostics(small, kUri)["params"]["diagnostics"].first()["code"].string(), "101");
}

TEST(Server, CharactersWithoutAWindows1252ByteAreFindings) {
  Client client(course());
  client.start();
  // An emoji in a comment: two code units; the finding after it stands right.
  const std::string source = "        ADD R1, R2 ; \xF0\x9F\x98\x80\xF0\x9F\x98\x80 ok\n\xC3\xA7:      ADD R1\n";
  const lsptest::Parsed list_message = diagnostics(client.open(kUri, source), kUri);
  const z7::tool::JsonValue list = list_message["params"]["diagnostics"];
  ASSERT_EQ(list.size(), 2u) << list.text();
  EXPECT_EQ(list.first()["code"].string(), "101");
  EXPECT_EQ(list.first()["range"]["start"].text(), R"({"line":1,"character":8})");
  // The unmappable characters come after the assembler's findings in the list, though they stand
  // on an earlier line. Two neighbours share one finding: the first starts at column 21 and each
  // takes two code units, so the range ends at 25.
  const z7::tool::JsonValue emoji = list.first().next();
  EXPECT_EQ(emoji["code"].string(), "sem-windows-1252");
  EXPECT_EQ(emoji["range"].text(), R"({"start":{"line":0,"character":21},"end":{"line":0,"character":25}})");
  EXPECT_EQ(emoji["message"].string()->substr(0, 14), "2 caracteres (");
}

TEST(Server, TheDescriptionOfEachSource) {
  const std::string isa = lsptest::bundled_isa();
  // None: one diagnostic on line 1 says how to set one.
  {
    Client client;
    client.start();
    const lsptest::Parsed list_message = diagnostics(client.open(kUri, "  ADD R1\n"), kUri);
    const z7::tool::JsonValue list = list_message["params"]["diagnostics"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.first()["range"]["start"]["line"].integer(), 0);
    EXPECT_NE(list.first()["message"].string()->find("z7.descricao"), std::string_view::npos);
  }
  // The setting of initializationOptions, relative to the workspace's folder.
  {
    // The description lies in a folder below the source's, where the search, which goes upwards,
    // does not look. Code 101, a finding of the lint itself, thus shows that the setting was used.
    Client client({{"/curso/prof/meu.isa", isa}});
    // Sent by hand because Client::start has no parameter for rootUri, against which
    // "prof/meu.isa" becomes /curso/prof/meu.isa.
    const std::vector<std::string> init = client.send(request(
        1, "initialize",
        R"({"capabilities":{},"rootUri":"file:///curso","initializationOptions":{"z7":{"descricao":"prof/meu.isa"}}})"));
    ASSERT_FALSE(with_id(init, "1").empty());
    const std::vector<std::string> out = client.open(kUri, "  ADD R1\n");
    EXPECT_EQ(diagnostics(out, kUri)["params"]["diagnostics"].first()["code"].string(), "101");
    const std::vector<std::string> logs = with_method(out, "window/logMessage");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(parsed(logs[0])["params"]["message"].string()->find("/curso/prof/meu.isa"), std::string_view::npos);
  }
  // workspace/configuration, asked per document, answered later.
  {
    Client client({{"/curso/z7.isa", isa}, {"/outro/quebrada.isa", "nada\n"}});
    // Declaring this capability makes the server ask the client for the setting when a source is
    // opened.
    client.start(R"({"workspace":{"configuration":true}})");
    const std::vector<std::string> out = client.open(kUri, "  ADD R1\n");
    const std::vector<std::string> asked = with_method(out, "workspace/configuration");
    ASSERT_EQ(asked.size(), 1u);
    // The request comes from the server, which chose its id. The answer below repeats it as JSON
    // text, so a string id would keep its quotes, and its result is an array with one value for
    // the one item asked.
    lsptest::Parsed ask = parsed(asked[0]);
    EXPECT_EQ(ask["params"]["items"].first()["section"].string(), "z7.descricao");
    // Read with the folder's until the answer comes.
    EXPECT_EQ(diagnostics(out, kUri)["params"]["diagnostics"].first()["code"].string(), "101");
    // A description that does not load: a diagnostic on the source and on the description.
    const std::vector<std::string> after =
        client.send(R"({"jsonrpc":"2.0","id":)" + ask["id"].text() + R"(,"result":["/outro/quebrada.isa"]})");
    const lsptest::Parsed list_message = diagnostics(after, kUri);
    const z7::tool::JsonValue list = list_message["params"]["diagnostics"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list.first()["message"].string()->find("$INST"), std::string_view::npos);
    // The broken description gets diagnostics under its own URI although the client has not opened
    // it, so the fault can be found in the file that has it.
    const lsptest::Parsed own_message = diagnostics(after, "file:///outro/quebrada.isa");
    const z7::tool::JsonValue own = own_message["params"]["diagnostics"];
    ASSERT_GE(own.size(), 1u);
    EXPECT_EQ(own.first()["source"].string(), "t7tool check");
  }
}

TEST(Server, AnOpenDescriptionIsReadAsTheEditorHoldsItAndItsChangesRelintTheSources) {
  const std::string isa = lsptest::bundled_isa();
  Client client(course());
  client.start();
  // ZAP is in no instruction table yet, which gives the one diagnostic that the steps below make
  // vanish and return.
  EXPECT_EQ(diagnostics(client.open(kUri, "        ZAP R1\n"), kUri)["params"]["diagnostics"].size(), 1u);
  const std::string description = "file:///curso/z7.isa";
  std::vector<std::string> out = client.open(description, isa, "z7isa");
  EXPECT_EQ(diagnostics(out, description)["params"]["diagnostics"].size(), 0u);
  // A new instruction in the editor's text (not saved) makes the source's line right.
  const std::string added = "ZAP - 1 0 0 1 1 E -1 0 0 OP RD X Y OP RD X Y\n$ENDFLAGS\n";
  const std::size_t inst = isa.find("\n$INST") + 1;
  const std::int64_t line = std::count(isa.begin(), isa.begin() + static_cast<std::ptrdiff_t>(inst), '\n') + 1;
  out =
      client.send(change(description, 2,
                         R"([{"range":{"start":{"line":)" + std::to_string(line) + R"(,"character":0},"end":{"line":)" +
                             std::to_string(line) + R"(,"character":0}},"text":)" + quoted(added) + "}]"));
  // The client changed the description alone, yet the source is linted and published again.
  EXPECT_EQ(diagnostics(out, kUri)["params"]["diagnostics"].size(), 0u) << diagnostics(out, kUri).root().text();
  // Closed, it is read from the file again.
  out = client.send(notification("textDocument/didClose", R"({"textDocument":{"uri":"file:///curso/z7.isa"}})"));
  // The file in memory never had ZAP, so dropping the editor's text brings the diagnostic back.
  EXPECT_EQ(diagnostics(out, kUri)["params"]["diagnostics"].size(), 1u);
}

}  // namespace

namespace {

// The command serves over the process's standard streams, which an in-process run has not;
// over them, a client that closes its end at once ends it with status 1 and not a byte.
TEST(Command, ServesOnlyOverStandardStreams) {
  const z7::tool::ToolRun in_process = z7::tool::run_tool({"lsp"});
  EXPECT_EQ(in_process.status, 2);
  EXPECT_NE(in_process.err.find("entrada e pela saida padrao"), std::string::npos) << in_process.err;
  // A new temporary file is empty, so the server meets the end of its input at the first read.
  // That is a client gone without shutdown and exit, which gives the status 1.
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(z7::lsp::serve(in, out), 1);
  // The position in `out` is still 0: nothing was written, not even a header.
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(in);
  std::fclose(out);
}

}  // namespace
