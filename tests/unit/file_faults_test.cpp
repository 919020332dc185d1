// Files that fail while they are used: a writer whose sink refuses bytes, a reader whose
// reads fail, a whole file that does not open or does not read, the texts of the file
// reports in both forms, and how an output replaces the file it is named after (a new file
// renamed over it, a link written through, the status file replacing its name).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diag/errors.hpp"
#include "io/file.hpp"
#include "io/textio.hpp"
#include "output/writers.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using z7test::read_bytes;
using z7test::write_bytes;

std::optional<std::string> bytes(const std::string& s) { return s; }

class FileFaults : public z7test::TempDirTest {};

TEST_F(FileFaults, TheFileReportTexts) {
  EXPECT_EQ(file_report_text(ReportKind::OpenFailure), "ERRO NA ABERTURA DO ARQUIVO ");
  EXPECT_EQ(file_report_text(ReportKind::WriteFailure), "ERRO NA GRAVACAO DO ARQUIVO ");
  EXPECT_EQ(file_report_text(ReportKind::ReadFailure), "ERRO NA LEITURA DO ARQUIVO ");
  EXPECT_EQ(file_report_text(ReportKind::SameFile), "ERRO: ARQUIVO DE SAIDA IGUAL AO DE ENTRADA ");
  for (ReportKind kind : {ReportKind::WriteFailure, ReportKind::ReadFailure, ReportKind::SameFile}) {
    const std::string text = file_report_text(kind) + "P.hex";
    TextOut console;
    show_error(console, Report::about_file(kind, "P.hex"));
    EXPECT_EQ(console.captured(), text + "\r\n\r\n");
    log_error(Report::about_file(kind, "P.hex"));
    EXPECT_EQ(read_bytes("debug.inf"), bytes(text + "\r\n"));
  }
}

TEST_F(FileFaults, AWriterOnAFullDeviceFailsAndSendsNothingMore) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  TextOut out(full);
  EXPECT_FALSE(out.failed());
  out << "line\n";
  out.flush();
  EXPECT_TRUE(out.failed());
  out << "more\n";
  out.flush();
  EXPECT_TRUE(out.failed());
  out.detach();
  std::fclose(full);
}

// Reading a folder opened as a file fails on Linux (EISDIR): the lines read so far are
// not delivered as a whole input.
TEST_F(FileFaults, AReadErrorIsNotTheEndOfTheInput) {
  std::filesystem::create_directory("adir");
  std::FILE* f = std::fopen("adir", "rb");
  ASSERT_NE(f, nullptr);
  LineReader reader(f);
  std::string line;
  EXPECT_FALSE(reader.read_line(line));
  EXPECT_TRUE(reader.failed());
  EXPECT_FALSE(reader.read_line(line));
  std::fclose(f);

  write_bytes("in.txt", "A\nB");
  std::FILE* g = std::fopen("in.txt", "rb");
  LineReader whole(g);
  EXPECT_TRUE(whole.read_line(line));
  EXPECT_TRUE(whole.read_line(line));
  EXPECT_FALSE(whole.read_line(line));
  EXPECT_FALSE(whole.failed());
  std::fclose(g);
}

// A whole file read tells the file that does not open from the one whose reading fails
// (/proc/self/mem opens, and its first page gives EIO).
TEST_F(FileFaults, AWholeFileReadSaysWhetherItOpenedAndWasRead) {
  write_bytes("in.txt", std::string("A\r\n\0\x1A", 5));
  write_bytes("empty.txt", "");
  std::filesystem::create_directory("adir");
  struct Case {
    const char* name;
    ReadStatus status;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"in.txt", ReadStatus::Read, std::string("A\r\n\0\x1A", 5)},
      {"empty.txt", ReadStatus::Read, ""},
      {"missing.txt", ReadStatus::NotOpened, ""},
      {"adir", ReadStatus::NotOpened, ""},
      {"/proc/self/mem", ReadStatus::NotRead, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileBytes file = read_file(c.name);
    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(file.read(), c.status == ReadStatus::Read);
    EXPECT_EQ(file.bytes, c.bytes);
  }
}
// Each writer, its output a symbolic link to /dev/full, in both forms.
TEST_F(FileFaults, EachWriterReportsAFailedWriteInTheFormOfTheMode) {
  LineList code_lines;
  code_lines.add_line("NOP", 1, "0000");
  code_lines.last()->code = "0FFF";
  SymbolList symbols;
  struct Case {
    const char* name;
    void (*write)(const std::string&, const LineList&, const SymbolList&, Reporter&);
  };
  const std::vector<Case> cases = {
      {"P.hex", [](const std::string& n, const LineList& c, const SymbolList&, Reporter& r) { write_hex(n, c, r); }},
      {"P.txt", write_listing},
      {"P.sym", write_symbols},
  };
  for (const Case& c : cases) {
    for (int debug = 0; debug <= 1; ++debug) {
      SCOPED_TRACE(std::string(c.name) + " debug " + std::to_string(debug));
      std::filesystem::remove(c.name);
      std::filesystem::create_symlink("/dev/full", c.name);
      std::filesystem::remove("debug.inf");
      TextOut console;
      Reporter rep(console);
      rep.debug_mode = debug;
      c.write(c.name, code_lines, symbols, rep);
      EXPECT_EQ(rep.error_flag, 1);
      const std::string report = std::string("ERRO NA GRAVACAO DO ARQUIVO ") + c.name;
      if (debug == 0) {
        EXPECT_NE(console.captured().find(report + "\r\n\r\n"), std::string::npos);
      } else {
        EXPECT_EQ(console.captured(), "");
        EXPECT_EQ(read_bytes("debug.inf"), bytes(report + "\r\n"));
      }
      EXPECT_TRUE(std::filesystem::is_symlink(c.name));
    }
  }
}

TEST_F(FileFaults, AStatusFileThatCannotBeWrittenStopsTheRun) {
  std::filesystem::create_symlink("/dev/full", "full");
  // debug.inf replaces its name: a link to the full device is replaced, not written through.
  std::filesystem::create_symlink("/dev/full", "debug.inf");
  TextOut console;
  Reporter rep(console);
  init_status_file(rep);
  EXPECT_EQ(rep.error_flag, 0);
  EXPECT_FALSE(std::filesystem::is_symlink("debug.inf"));
  EXPECT_EQ(read_bytes("debug.inf"), bytes("0"));
}

// A new file renamed over the old one: the old file keeps its mode, a link is written
// through to its target, a file with a second name is written in place so both names
// keep sharing it, and nothing is left beside the output.
TEST_F(FileFaults, AnOutputReplacesTheFileItIsNamedAfter) {
  write_bytes("old.txt", std::string(1000, 'o'));
  ASSERT_EQ(chmod("old.txt", 0640), 0);
  std::filesystem::create_directory("sub");
  write_bytes("sub/target.txt", "target");
  std::filesystem::create_symlink("sub/target.txt", "link.txt");
  write_bytes("one.txt", "shared");
  std::filesystem::create_hard_link("one.txt", "two.txt");
  for (const char* name : {"old.txt", "link.txt", "one.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    OutputFile out(open_output(name));
    out.out() << "new\n";
    EXPECT_TRUE(out.close());
    EXPECT_EQ(read_bytes(name), bytes("new\r\n"));
  }
  struct stat st {};
  ASSERT_EQ(stat("old.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
  EXPECT_EQ(read_bytes("sub/target.txt"), bytes("new\r\n"));
  EXPECT_EQ(read_bytes("two.txt"), bytes("new\r\n"));
  EXPECT_EQ(z7test::entries(dir()),
            (std::set<std::string>{"old.txt", "sub", "link.txt", "one.txt", "two.txt", "new.txt"}));
  EXPECT_EQ(z7test::entries("sub"), std::set<std::string>{"target.txt"});
}

// Until it is closed the old file is whole; a failed writer leaves it whole.
TEST_F(FileFaults, TheOldFileStaysWholeUntilTheNewOneIsComplete) {
  write_bytes("P.txt", "old\r\n");
  {
    OutputFile out(open_output("P.txt"));
    out.out() << "new\n";
    out.out().flush();
    EXPECT_EQ(read_bytes("P.txt"), bytes("old\r\n"));
    EXPECT_TRUE(out.close());
  }
  EXPECT_EQ(read_bytes("P.txt"), bytes("new\r\n"));
  FilePtr file = open_output("P.txt");
  ASSERT_TRUE(file);
  EXPECT_TRUE(close_file(file, false));
  EXPECT_EQ(read_bytes("P.txt"), bytes("new\r\n"));
  EXPECT_EQ(z7test::entries(dir()), std::set<std::string>{"P.txt"});
  // Dropped without close_file, a file that was written whole ends as close_file(file, true).
  {
    FilePtr dropped = open_output("P.txt");
    ASSERT_TRUE(dropped);
    ASSERT_GE(std::fputs("dropped", dropped.get()), 0);
  }
  EXPECT_EQ(read_bytes("P.txt"), bytes("dropped"));
  EXPECT_EQ(z7test::entries(dir()), std::set<std::string>{"P.txt"});
}

// An output whose name leaves no room for the new file's prefix and suffix (a name of 255
// bytes at most, the new one over it) is written in place, by design: the same file, with
// the new bytes and nothing beside it.
TEST_F(FileFaults, ANameTooLongForTheNewFileIsWrittenInPlace) {
  // Whether writing the output `name` over an old file kept the old file (its inode).
  const auto written_in_place = [&](const std::string& name) {
    write_bytes(name, "old");
    struct stat before {};
    struct stat after {};
    EXPECT_EQ(stat(name.c_str(), &before), 0);
    OutputFile out(open_output(name));
    out.out() << "new\n";
    EXPECT_TRUE(out.close());
    EXPECT_EQ(stat(name.c_str(), &after), 0);
    EXPECT_EQ(read_bytes(name), bytes("new\r\n"));
    EXPECT_EQ(z7test::entries(dir()), std::set<std::string>{name});
    std::filesystem::remove(name);
    return after.st_ino == before.st_ino;
  };
  EXPECT_TRUE(written_in_place(std::string(249, 'L')));
  EXPECT_TRUE(written_in_place(std::string(255, 'L')));
  // "." and ".z7new" make 255 bytes: still room, replaced as any other.
  EXPECT_FALSE(written_in_place(std::string(248, 'S')));
}

TEST_F(FileFaults, SameFileByNameLinkOrHardLink) {
  write_bytes("a.asm", "x");
  std::filesystem::create_hard_link("a.asm", "hard.hex");
  std::filesystem::create_symlink("a.asm", "soft.hex");
  write_bytes("b.asm", "x");
  EXPECT_TRUE(same_file("a.asm", "a.asm"));
  EXPECT_TRUE(same_file("a.asm", "./a.asm"));
  EXPECT_TRUE(same_file("a.asm", "hard.hex"));
  EXPECT_TRUE(same_file("soft.hex", "a.asm"));
  EXPECT_FALSE(same_file("a.asm", "b.asm"));
  EXPECT_FALSE(same_file("a.asm", "missing.hex"));
  EXPECT_FALSE(same_file("missing.hex", "missing.hex"));
}

}  // namespace
}  // namespace z7
