// file: URIs and their paths, and which description a source is read with: the setting,
// else the nearest folder's (z7.isa first, else the first by name), else none.
#include "lsp/workspace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp_test.hpp"

namespace {

using z7::lsp::DescriptionChoice;

TEST(Workspace, FileUrisAndTheirPaths) {
  struct Case {
    std::string uri;
    std::optional<std::string> path;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"file:///home/ana/p.asm", "/home/ana/p.asm"},
      {"FILE:///x", "/x"},
      {"file:///home/ana/a%C3%A7%C3%A3o%20dois.asm", "/home/ana/a\xC3\xA7\xC3\xA3o dois.asm"},
      {"file://localhost/tmp/p.asm", "/tmp/p.asm"},
      {"file://server/share/p.asm", "//server/share/p.asm"},
      {"file:///tmp/p.asm?x#y", "/tmp/p.asm"},
      {"file:///tmp/%zz", std::nullopt},   // a broken escape
      {"file:///tmp/a%00b", std::nullopt}, // a NUL names no file
      {"untitled:Untitled-1", std::nullopt},
      {"file:relative", std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(z7::lsp::path_of_uri(c.uri), c.path);
  }
  EXPECT_EQ(z7::lsp::uri_of_path("/home/ana/a\xC3\xA7\xC3\xA3o dois.isa"),
            "file:///home/ana/a%C3%A7%C3%A3o%20dois.isa");
  EXPECT_EQ(z7::lsp::path_of_uri(z7::lsp::uri_of_path("/a b/#c%.isa")), "/a b/#c%.isa");
}

TEST(Workspace, TheDescriptionOfASource) {
  lsptest::MemoryFiles files({
      {"/curso/z7.isa", "x"},
      {"/curso/outro.isa", "x"},
      {"/curso/lab1/b.isa", "x"},
      {"/curso/lab1/a.isa", "x"},
      {"/curso/lab2/sub/p.asm", "x"},
      {"/curso/lab1/notas.txt", "x"},
  });
  z7::lsp::DescriptionFinder finder(files);
  struct Case {
    std::string source;
    std::optional<std::string> setting;
    std::string root;
    DescriptionChoice::From from;
    std::string path;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"/curso/lab1/p.asm", std::nullopt, "", DescriptionChoice::From::Folder, "/curso/lab1/a.isa"},  // first by name
      {"/curso/p.asm", std::nullopt, "", DescriptionChoice::From::Folder, "/curso/z7.isa"},          // z7.isa first
      {"/curso/lab2/sub/p.asm", std::nullopt, "", DescriptionChoice::From::Folder, "/curso/z7.isa"}, // two folders up
      {"/outra/p.asm", std::nullopt, "", DescriptionChoice::From::None, ""},
      {"", std::nullopt, "", DescriptionChoice::From::None, ""},                                     // no file
      {"/curso/lab1/p.asm", "prof.isa", "/curso", DescriptionChoice::From::Setting, "/curso/prof.isa"},
      {"/curso/lab1/p.asm", "../x/prof.isa", "", DescriptionChoice::From::Setting, "/curso/x/prof.isa"},
      {"/curso/lab1/p.asm", "/etc/prof.isa", "/curso", DescriptionChoice::From::Setting, "/etc/prof.isa"},
      {"/curso/lab1/p.asm", "", "", DescriptionChoice::From::Folder, "/curso/lab1/a.isa"},  // an empty setting
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.setting.value_or("-"));
    const DescriptionChoice choice = finder.choose(c.source, c.setting, c.root);
    EXPECT_EQ(choice.from, c.from);
    EXPECT_EQ(choice.path, c.path);
  }
}

}  // namespace
