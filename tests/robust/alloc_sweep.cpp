// Fault injection at every allocation: the bundled example (examples/tabela.asm with
// examples/z7.isa) assembled in console mode ("-l -") and in debug mode ("-l -D"),
// through the driver with its console on a file, through the library's driver on
// standard output and through the console program's program_main (whose standard error
// must copy a report that went to debug.inf alone, and hold nothing else), once for every
// N up to the number of allocations of the run, with the
// N-th allocation counted from the start of the call failing. program_main runs once more
// in debug mode with debug.inf a folder, which no run can write: the report of exhausted
// memory then has only standard error to go to. Each run must end with the
// report of exhausted memory in the mode's form, or with success and the exact bytes of
// the run that had all its memory; the inputs stay as they were. Fails unless every N's
// fault fired and the report was written at least once. Crashes, leaks and undefined
// behaviour are the sanitizers' to report.
//
// The allocator is the global operator new (every form, counting_allocator.hpp), which is
// what the library allocates with; the C library's own allocations are not counted.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/program_main.hpp"
#include "counting_allocator.hpp"
#include "entry/driver.hpp"
#include "robust_support.hpp"

namespace {

namespace fs = std::filesystem;
using z7alloc::AllocationCounter;
using z7alloc::counter;
using z7robust::read_bytes;
using z7robust::write_bytes;

constexpr const char* kConsoleReport = "ERRO: MEMORIA INSUFICIENTE\r\n\r\n";
constexpr const char* kStatusReport = "ERRO: MEMORIA INSUFICIENTE\r\n";
constexpr const char* kStale = "stale";  // debug.inf before each run
constexpr const char* kStatusNotOpened = "ERRO NA ABERTURA DO ARQUIVO debug.inf\r\n";
const std::vector<std::string> kOutputs = {"tabela.hex", "tabela.txt", "tabela.sym", "debug.inf"};

struct Leftover {
  bool success = false;
  std::string console;
  std::string standard_error;                     // program_main's
  std::vector<std::optional<std::string>> files;  // kOutputs, in order
};

// How a run is made: through assemble_to with a console on a file, through the library's
// assemble on standard output, or through the console program's program_main on standard
// output and standard error.
enum class Entry { Driver, Library, Program };

// Runs `call` with descriptor `fd` on the file `name`.
template <typename Call>
void redirected(int fd, const char* name, Call call) {
  std::fflush(nullptr);
  const int saved = dup(fd);
  std::FILE* sink = std::fopen(name, "wb");
  if (sink == nullptr || saved < 0 || dup2(fileno(sink), fd) < 0) std::abort();
  std::fclose(sink);
  call();
  std::fflush(nullptr);
  dup2(saved, fd);
  close(saved);
}

Leftover run_once(Entry entry, const std::vector<std::string>& argv, bool status_folder, std::size_t fail_at,
                  std::size_t& count, bool& fired) {
  for (const std::string& name : kOutputs) fs::remove(name);
  if (status_folder) {
    fs::create_directory("debug.inf");
  } else {
    write_bytes("debug.inf", kStale);
  }
  Leftover left;
  if (entry == Entry::Driver) {
    std::FILE* sink = std::fopen("console.out", "wb");
    if (sink == nullptr) std::abort();
    {
      z7::TextOut console(sink);
      counter = AllocationCounter{true, 0, static_cast<long long>(fail_at), false};
      left.success = z7::assemble_to(4, argv, console) == z7::RunOutcome::Success;
      counter.armed = false;
    }
    std::fclose(sink);
  } else if (entry == Entry::Library) {
    redirected(1, "console.out", [&] {
      counter = AllocationCounter{true, 0, static_cast<long long>(fail_at), false};
      z7::assemble(4, argv);
      counter.armed = false;
    });
  } else {
    redirected(2, "stderr.out", [&] {
      redirected(1, "console.out", [&] {
        counter = AllocationCounter{true, 0, static_cast<long long>(fail_at), false};
        left.success = program_main(argv) == 0;
        counter.armed = false;
      });
    });
    left.standard_error = read_bytes("stderr.out").value_or("<none>");
  }
  count = static_cast<std::size_t>(counter.count);
  fired = counter.fired;
  left.console = read_bytes("console.out").value_or("<none>");
  for (const std::string& name : kOutputs) {
    left.files.push_back(fs::is_directory(name) ? std::nullopt : read_bytes(name));
  }
  return left;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A console-mode run that reported the exhausted memory: on the console, after what the
// full run printed up to there, or, while the description loaded, in debug.inf with the
// console holding only what came before.
bool console_report(const Leftover& left, const std::string& full_console) {
  const std::string report = kConsoleReport;
  const std::string& console = left.console;
  if (ends_with(console, report)) {
    const std::size_t before = console.size() - report.size();
    return full_console.compare(0, before, console, 0, before) == 0 && left.files[3] == kStale;
  }
  return full_console.compare(0, console.size(), console) == 0 && left.files[3] == kStatusReport;
}

struct Mode {
  const char* name;
  Entry entry;
  std::vector<std::string> argv;
  bool debug;
  bool status_folder = false;  // debug.inf a folder
};

}  // namespace

int main() {
  const std::string root = Z7_SOURCE_DIR;
  const std::optional<std::string> source = read_bytes(root + "/examples/tabela.asm");
  const std::optional<std::string> isa = read_bytes(root + "/examples/z7.isa");
  if (!source || !isa) {
    std::fprintf(stderr, "the bundled example is missing\n");
    return 1;
  }
  z7robust::FreshDir dir;
  write_bytes("tabela.asm", *source);
  write_bytes("z7.isa", *isa);

  const std::vector<Mode> modes = {
      {"driver, -l -", Entry::Driver, {"tabela.asm", "-l", "-", "z7.isa"}, false},
      {"driver, -l -D", Entry::Driver, {"tabela.asm", "-l", "-D", "z7.isa"}, true},
      {"library, -l -", Entry::Library, {"tabela.asm", "-l", "-", "z7.isa"}, false},
      {"library, -l -D", Entry::Library, {"tabela.asm", "-l", "-D", "z7.isa"}, true},
      {"program, -l -", Entry::Program, {"tabela.asm", "-l", "-", "z7.isa"}, false},
      {"program, -l -D", Entry::Program, {"tabela.asm", "-l", "-D", "z7.isa"}, true},
      {"program, -l -D, debug.inf a folder", Entry::Program, {"tabela.asm", "-l", "-D", "z7.isa"}, true, true},
  };
  int failures = 0;
  std::size_t reported = 0;
  for (const Mode& mode : modes) {
    std::size_t total = 0;
    bool fired = false;
    const Leftover reference = run_once(mode.entry, mode.argv, mode.status_folder, 0, total, fired);
    bool reference_ok = reference.success && reference.standard_error.empty();
    if (mode.entry == Entry::Library) {
      reference_ok = reference.files[3] == std::optional<std::string>(mode.debug ? "0" : kStale);
    } else if (mode.status_folder) {
      // debug.inf does not open: the run stops there and says so on standard error.
      reference_ok = !reference.success && reference.standard_error == kStatusNotOpened && reference.console.empty();
    }
    if (!reference_ok || total == 0) {
      std::fprintf(stderr, "%s: the run without a fault did not succeed (%zu allocations)\n", mode.name, total);
      return 1;
    }
    std::size_t mode_reports = 0;
    std::size_t mode_successes = 0;
    for (std::size_t n = 1; n <= total; ++n) {
      std::size_t count = 0;
      const Leftover left = run_once(mode.entry, mode.argv, mode.status_folder, n, count, fired);
      std::string problem;
      const bool same_as_reference = left.console == reference.console && left.files == reference.files &&
                                     left.standard_error == reference.standard_error;
      bool reported_here =
          mode.debug ? left.console.empty() && left.files[3] == kStatusReport : console_report(left, reference.console);
      // The console program copies a report that went to debug.inf alone outside debug
      // mode (memory that ran out while the description loaded) to standard error.
      const bool status_only = !mode.debug && left.files[3] == kStatusReport;
      std::string want_error = status_only ? kStatusReport : "";
      if (mode.status_folder) {
        // Standard error holds the report debug.inf could not, or what the run without a
        // fault said there.
        reported_here = left.console.empty() && left.standard_error == kStatusReport;
        want_error = reported_here ? kStatusReport : reference.standard_error;
      }
      const bool counted = mode.entry != Entry::Library;
      if (!fired) {
        problem = "the fault did not fire";
      } else if (mode.entry == Entry::Program && left.standard_error != want_error) {
        problem = "standard error holds \"" + left.standard_error + "\"";
      } else if (reported_here) {
        ++mode_reports;
        if (counted && left.success) problem = "reported, yet the run counts as a success";
      } else if (!same_as_reference) {
        problem = "neither the report nor the outputs of a successful run";
      } else if (counted && left.success != reference.success) {
        problem = "the outputs of the run without a fault, yet not its outcome";
      } else {
        ++mode_successes;
      }
      if (read_bytes("tabela.asm") != source || read_bytes("z7.isa") != isa) problem += " (an input changed)";
      if (mode.status_folder && !fs::is_directory("debug.inf")) problem += " (debug.inf is no folder now)";
      if (!problem.empty()) {
        ++failures;
        std::fprintf(stderr, "%s: allocation %zu of %zu: %s\n--- console:\n%s\n--- debug.inf: %s\n", mode.name, n,
                     total, problem.c_str(), left.console.c_str(), left.files[3].value_or("<none>").c_str());
        if (failures > 10) return 1;
      }
    }
    std::printf("%s: %zu allocations, each failed once: %zu runs reported the exhausted memory, %zu succeeded\n",
                mode.name, total, mode_reports, mode_successes);
    reported += mode_reports;
  }
  if (reported == 0) {
    std::fprintf(stderr, "no run reported the exhausted memory\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
