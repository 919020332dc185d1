// Helpers of the t7tool tests: the project's files, line ends, and the console programs
// run as child processes with both streams captured.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace t7test {

inline std::string project_file(const std::string& relative) { return std::string(Z7_SOURCE_DIR) + "/" + relative; }

inline std::string bundled_isa() { return z7test::read_bytes(project_file("examples/z7.isa")).value_or(""); }

// The text with every "\n" written as CR LF, as the assembler writes it, and the memory
// images of t7tool.
inline std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The text with the platform's line ends, as t7tool prints it.
inline std::string tool_lines(std::string_view text) {
#ifdef _WIN32
  return crlf(text);
#else
  return std::string(text);
#endif
}

// The text with every CR byte dropped.
inline std::string without_cr(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

inline std::string shell_quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ProgramRun {
  int status = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a program in the working directory, with its standard error going through a file
// of its own in the temporary folder.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
  ProgramRun run;
  std::string err_file = (std::filesystem::temp_directory_path() / "t7test-stderr-XXXXXX").string();
  int fd = mkstemp(err_file.data());
  if (fd < 0) {
    ADD_FAILURE() << "mkstemp failed";
    return run;
  }
  close(fd);
  std::string command = shell_quote(program);
  for (const std::string& a : args) command += " " + shell_quote(a);
  command += " 2>" + shell_quote(err_file) + " </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "popen failed";
  } else {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) != 0;) run.out.append(buf, n);
    int raw = pclose(pipe);
    if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  }
  run.err = z7test::read_bytes(err_file).value_or("");
  std::filesystem::remove(err_file);
  return run;
}

inline ProgramRun run_t7tool(const std::vector<std::string>& args) { return run_program(T7TOOL_PATH, args); }
inline ProgramRun run_z7ari(const std::vector<std::string>& args) { return run_program(Z7ARI_PATH, args); }

}  // namespace t7test
