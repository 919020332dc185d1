// t7tool's front end, shared by every command: the options a command takes, as data for
// the one parser; the row of the command table; and the run a command writes to (its two
// streams, raw bytes, its usage errors, its inputs read and its outputs written, each
// failure reported) and what it leaves (ToolRun). Each command's file defines its run
// function; the table, the help texts and run_tool stand above every command, in
// cli/commands.cpp.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records.hpp"
#include "io/file.hpp"
#include "io/textio.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

// What a run leaves on its two streams, as exact bytes (text with the tool's line ends,
// kToolLineEnd; a memory image as its bytes), and its exit status. A run that wrote its
// streams to the sinks it was given leaves `out` and `err` empty, and says how its
// standard output fared.
struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
  bool unread_input = false;  // an input file did not open or did not read
  bool out_sent = false;      // bytes went to the sink of standard output (or were meant for it)
  bool out_failed = false;    // a write or flush of them failed
};

// Where a run's two streams go as they are written, in blocks: the console's standard
// output and standard error. Without them (the page, the tests) a run collects its streams
// in memory and leaves them in its ToolRun.
struct ToolSinks {
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

// What a run may ask of where it runs: whether standard output is a terminal that shows
// colours, and whether NO_COLOR is set to a text that is not empty (https://no-color.org).
// The playground and the tests run without a terminal.
// The process's standard input and output themselves, for a command that talks over them
// for as long as its peer does (lsp) rather than leaving its output in ToolRun; the
// playground and the tests have none to give.
struct ToolEnvironment {
  bool out_is_terminal = false;
  bool no_color = false;
  std::FILE* standard_input = nullptr;
  std::FILE* standard_output = nullptr;
};

// An option of a command: a flag ("--json"), or one whose value is the next argument
// ("-o FILE"), which may be required and may be one of a list of choices.
struct Option {
  std::string_view name;
  bool takes_value = false;
  bool required = false;
  // The values it may take (any when empty), and the usage problem that names another
  // one: "formato desconhecido: vhdl (logisim, mif, coe, readmemh ou bin)".
  std::span<const std::string_view> choices = {};
  std::string_view unknown_choice = {};
  // Its value names a file or folder: an empty one (an unset shell variable) is a usage
  // error, never the working directory or the root by accident.
  bool names_file = false;
};

// A command's arguments as the parser leaves them: the options given, in order, with
// their values ("" for a flag), and every other argument, in order, as an input.
struct Args {
  std::vector<std::pair<std::string_view, std::string>> options;
  std::vector<std::string> inputs;

  bool has(std::string_view option) const;
  // The value given last to `option`, or nothing when it was not given.
  std::optional<std::string> value(std::string_view option) const;
  // Every value given to `option`, in order.
  std::vector<std::string> values(std::string_view option) const;
};

class Run;

// A row of the command table, all that t7tool says of a command: its name; its run
// function (which returns the exit status); its arguments, which make its usage line
// "uso: t7tool NAME ARGUMENTS" (the first line of its help and of its usage errors, and its
// entry in t7tool's summary); the one line the summary says of it; its help, the text
// under the usage line, from a function so that a help can be put together from a
// command's own table; and the options it takes.
struct Command {
  const char* name;
  int (*run)(Run&, const Args&);
  const char* arguments;
  const char* summary;
  std::string (*help)();
  std::span<const Option> options = {};
};

// "uso: t7tool NAME ARGUMENTS\n".
std::string usage_line(const Command& command);

// "a, b ou c".
std::string choice_list(std::span<const std::string_view> choices);

// Whether the arguments after the command's name ask for its help ("--help" or "-h"
// before any "--").
bool wants_help(const std::vector<std::string>& args);

// Collects a run's streams, or writes them to its sinks as they come. Text goes through the
// two writers, so every "\n" leaves as the tool's line end; raw() keeps bytes as they are
// (a memory image). A command whose output may be long writes it in pieces and stops when
// out.failed(): the sink holds a bounded part of it at a time.
class Run {
 public:
  explicit Run(const ToolEnvironment& environment = {}, ToolSinks sinks = {}) : environment_(environment) {
    if (sinks.out != nullptr) out.attach(sinks.out);
    if (sinks.err != nullptr) err.attach(sinks.err);
  }

  TextOut out{kToolLineEnd};
  TextOut err{kToolLineEnd};

  const ToolEnvironment& environment() const { return environment_; }

  // The command whose run this is: its name and usage go with its usage errors.
  void start(const Command& command) { command_ = &command; }
  ToolRun finish(int status);
  void raw(std::string_view bytes) { out.write_bytes(bytes); }

  // "t7tool COMMAND: problem" and the command's usage on standard error; returns 2.
  int usage(std::string_view problem);
  // Whether the description and the source came the other way round: the file given as the
  // description has no "$INST" line, as the loader reads it, and the one given as the source
  // has one. Says so on standard error, in one line, with the command line that was meant.
  bool swapped(const std::string& description_name, const std::string& description, const std::string& source_name,
               const std::string& source);

  // The arguments after the command's name by the options it takes, "--" ending the
  // options; nothing after a usage error (an option without its value, one the command
  // does not take, a required one missing, a value that is not one of its choices, an
  // empty name for a file).
  std::optional<Args> parse(const std::vector<std::string>& args);

  // Reads an input file whole; a failure is remembered (ToolRun::unread_input).
  FileBytes read(const std::string& name);
  // The file's bytes, or nothing after a report of the failure on standard error: it
  // did not open, or its reading failed.
  std::optional<std::string> input(const std::string& name);
  // Loads the description file `name` into `instr_list`; false after a report that it
  // could not be read.
  bool instruction_set(const std::string& name, InstrList& instr_list);

  // Whether `output` names the input file, by name or as the same file; says so.
  bool output_is_input(const std::string& output, const std::string& input);

  // Writes the command's result: text (with "\n" line ends) to standard output, or to the
  // file `output`; bytes (a memory image) the same, as they are. The exit status: 1 after
  // a report that the file could not be written, else 0.
  int put_text(const std::optional<std::string>& output, std::string_view text);
  int put_bytes(const std::optional<std::string>& output, std::string_view bytes);
  // Reports a file that could not be written; returns `ok`.
  bool written(const std::string& name, bool ok);

  void findings(TextOut& stream, const std::string& file, const std::vector<Finding>& list);

 private:
  ToolEnvironment environment_;
  const Command* command_ = nullptr;
  bool unread_input_ = false;
};

// The last part of a path: what follows its last "/" or "\".
std::string base_name(const std::string& path);

}  // namespace z7::tool
