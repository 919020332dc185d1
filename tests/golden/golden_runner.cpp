// Runs one golden case through the console program and compares, byte for byte, what
// the run leaves with what the case expects (the case format is in README.md here).
//
//   z7_golden_runner CLI PROJECT_ROOT CASE_DIR
//
// The run happens in a fresh temporary directory, which is removed when the case passes
// and kept (its path printed) when it fails. With Z7_GOLDEN_UPDATE=1 in the environment
// the case's expected/ folder and status file are rewritten from this run instead; every
// rewritten expectation has to be read and checked by hand before it is kept.
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The lines of a case file: each ends at a line feed; a last line without one still
// counts. A missing file has no lines.
std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::optional<std::string> bytes = read_bytes(path);
  if (!bytes) return lines;
  std::size_t start = 0;
  while (start < bytes->size()) {
    std::size_t end = bytes->find('\n', start);
    if (end == std::string::npos) end = bytes->size();
    lines.push_back(bytes->substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Non-empty lines only: for the lists (absent, dirs, copy) where a blank line means nothing.
std::vector<std::string> read_list(const fs::path& path) {
  std::vector<std::string> lines;
  for (std::string& line : read_lines(path)) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Every regular file below `root`, by its path relative to `root` (generic form).
std::map<std::string, fs::path> list_files(const fs::path& root) {
  std::map<std::string, fs::path> files;
  if (!fs::is_directory(root)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).generic_string()] = entry.path();
  }
  return files;
}

// A few bytes of `bytes` around `offset`, with control and non-ASCII bytes escaped.
std::string excerpt(const std::string& bytes, std::size_t offset) {
  const std::size_t from = offset > 16 ? offset - 16 : 0;
  const std::size_t to = std::min(bytes.size(), offset + 16);
  std::string out = "\"";
  for (std::size_t i = from; i < to; ++i) {
    if (i == offset) out += "[>]";
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  if (offset >= to) out += "[>]";
  return out + "\"";
}

// Empty when equal; else where and how the bytes first differ.
std::string compare_bytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return std::string();
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  std::ostringstream out;
  out << "first difference at offset " << offset << " (expected " << expected.size() << " bytes, got " << actual.size()
      << ")\n      expected: " << excerpt(expected, offset) << "\n      actual:   " << excerpt(actual, offset);
  return out.str();
}

struct RunResult {
  std::string stdout_bytes;
  int status = -1;      // exit status, when the program exited
  std::string problem;  // set when the program could not be run or died by a signal
};

// Runs `program` with `args` in `workdir`; standard input is empty, standard output is
// captured, standard error goes to ours.
RunResult run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& workdir) {
  RunResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    result.problem = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string dir = workdir.string();

  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    result.problem = std::string("fork: ") + std::strerror(errno);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return result;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    close(pipe_fds[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (dup2(pipe_fds[1], STDOUT_FILENO) < 0) _exit(126);
    close(pipe_fds[1]);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      close(null_fd);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.stdout_bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      result.problem = std::string("waitpid: ") + std::strerror(errno);
      return result;
    }
  }
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
    if (result.status == 126 || result.status == 127) result.problem = "could not start " + program;
  } else if (WIFSIGNALED(wait_status)) {
    result.problem = "killed by signal " + std::to_string(WTERMSIG(wait_status));
  }
  return result;
}

fs::path make_temp_dir(const std::string& case_name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp")) + "/z7golden-" + case_name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "mkdtemp " << pattern << ": " << std::strerror(errno) << "\n";
    std::exit(2);
  }
  return fs::path(pattern);
}

struct Case {
  fs::path dir;
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> absent;
  std::vector<std::string> dirs;
  std::vector<std::pair<std::string, std::string>> copies;  // name in the working directory, path in the project
  std::optional<int> status;
};

Case read_case(const fs::path& dir) {
  Case c;
  c.dir = dir;
  c.name = dir.filename().string();
  c.args = read_lines(dir / "args");
  c.absent = read_list(dir / "absent");
  c.dirs = read_list(dir / "dirs");
  for (const std::string& line : read_list(dir / "copy")) {
    std::istringstream fields(line);
    std::string name;
    std::string from;
    fields >> name >> from;
    c.copies.emplace_back(name, from);
  }
  std::vector<std::string> status = read_list(dir / "status");
  if (!status.empty()) c.status = std::atoi(status.front().c_str());
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: z7_golden_runner CLI PROJECT_ROOT CASE_DIR\n";
    return 2;
  }
  const std::string cli = argv[1];
  const fs::path project_root = argv[2];
  Case c = read_case(argv[3]);
  const char* update_env = std::getenv("Z7_GOLDEN_UPDATE");
  const bool update = update_env != nullptr && std::string(update_env) == "1";

  if (!fs::exists(c.dir / "args")) {
    std::cerr << c.name << ": the case has no args file\n";
    return 1;
  }

  // The working directory: in/ copied whole, then the listed copies and folders.
  const fs::path work = make_temp_dir(c.name);
  if (fs::is_directory(c.dir / "in")) fs::copy(c.dir / "in", work, fs::copy_options::recursive);
  for (const auto& [name, from] : c.copies) {
    fs::create_directories((work / name).parent_path());
    fs::copy_file(project_root / from, work / name, fs::copy_options::overwrite_existing);
  }
  for (const std::string& d : c.dirs) fs::create_directories(work / d);
  std::map<std::string, std::string> inputs;
  for (const auto& [rel, path] : list_files(work)) inputs[rel] = read_bytes(path).value_or("");

  const RunResult run = run_program(cli, c.args, work);
  std::vector<std::string> failures;
  if (!run.problem.empty()) failures.push_back("the console program: " + run.problem);

  // What the run left: every file that is new or whose bytes changed.
  std::map<std::string, std::string> left;
  for (const auto& [rel, path] : list_files(work)) {
    std::string bytes = read_bytes(path).value_or("");
    auto input = inputs.find(rel);
    if (input == inputs.end() || input->second != bytes) left[rel] = std::move(bytes);
  }

  const fs::path expected_dir = c.dir / "expected";
  if (update && run.problem.empty()) {
    fs::remove_all(expected_dir);
    write_bytes(expected_dir / "stdout", run.stdout_bytes);
    for (const auto& [rel, bytes] : left) write_bytes(expected_dir / rel, bytes);
    write_bytes(c.dir / "status", std::to_string(run.status) + "\n");
    c.status = run.status;
    std::cout << c.name << ": expectations rewritten from this run (status " << run.status << ", " << left.size()
              << " files); review them before keeping them\n";
  }

  // Standard output and the exit status.
  if (std::optional<std::string> expected_stdout = read_bytes(expected_dir / "stdout")) {
    std::string diff = compare_bytes(*expected_stdout, run.stdout_bytes);
    if (!diff.empty()) failures.push_back("stdout: " + diff);
  } else {
    failures.push_back("expected/stdout is missing");
  }
  if (!c.status) {
    failures.push_back("the case has no status file");
  } else if (run.problem.empty() && *c.status != run.status) {
    failures.push_back("exit status " + std::to_string(run.status) + ", expected " + std::to_string(*c.status));
  }

  // Every expected file exists with exactly its bytes, and nothing else was written.
  std::map<std::string, fs::path> expected_files = list_files(expected_dir);
  expected_files.erase("stdout");
  for (const auto& [rel, path] : expected_files) {
    const std::string expected = read_bytes(path).value_or("");
    auto got = left.find(rel);
    if (got == left.end()) {
      auto unchanged = inputs.find(rel);
      if (unchanged != inputs.end() && fs::exists(work / rel)) {
        std::string diff = compare_bytes(expected, unchanged->second);
        if (!diff.empty()) failures.push_back(std::string(rel).append(": ").append(diff));
      } else {
        failures.push_back(rel + ": expected, but the run left no such file");
      }
      continue;
    }
    std::string diff = compare_bytes(expected, got->second);
    if (!diff.empty()) failures.push_back(std::string(rel).append(": ").append(diff));
  }
  for (const auto& [rel, bytes] : left) {
    if (expected_files.count(rel) == 0) {
      failures.push_back(rel + ": written by the run but not expected (" + std::to_string(bytes.size()) +
                         " bytes: " + excerpt(bytes, 0) + ")");
    }
  }
  for (const auto& [rel, bytes] : inputs) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(work / rel, ec))) failures.push_back(rel + ": input file removed by the run");
  }
  for (const std::string& name : c.absent) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(work / name, ec))) failures.push_back(name + ": must not exist, but does");
  }

  if (failures.empty()) {
    fs::remove_all(work);
    std::cout << c.name << ": ok\n";
    return 0;
  }
  std::cout << "golden case " << c.name << " failed (working directory kept: " << work.string() << ")\n";
  for (const std::string& f : failures) std::cout << "  " << c.name << ": " << f << "\n";
  return 1;
}
