// The private working directory of a fuzzing process and the run of the driver in it.
// Reads the bundled description and example from the source tree; writes only inside
// the directory it creates.
#include "sandbox.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "entry/driver.hpp"

namespace z7fuzz {

namespace fs = std::filesystem;

namespace {

// Aborts instead of returning an empty string, so a target can't go on with a blank fixed input.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::abort();
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Sandbox {
  fs::path dir;
  Sandbox() {
    std::error_code ec;
    // With `ec`, a missing /dev/shm gives false instead of throwing, and the temporary folder is
    // used.
    fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                     : fs::temp_directory_path();
    std::string pattern = (base / "z7fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so `pattern` holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir = pattern;
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const fs::path& sandbox_dir() {
  // One directory serves the whole process; std::abort skips static destructors, so an aborted run
  // leaves it on disk.
  static Sandbox sandbox;
  return sandbox.dir;
}

}  // namespace

SandboxRun::SandboxRun() : home_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  const fs::path& dir = sandbox_dir();
  if (home_ < 0 || chdir(dir.c_str()) != 0) std::abort();
  // Runs only after chdir has succeeded, because "." would otherwise still be the caller's
  // directory and be emptied.
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

SandboxRun::~SandboxRun() {
  if (fchdir(home_) != 0) std::abort();
  close(home_);
}

void write_file(const std::string& name, std::string_view bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  // An empty view passes the check (0 of 0 bytes written) and leaves an empty file.
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

const std::string& bundled_description() {
  // Z7_SOURCE_DIR must be absolute: targets call this while a SandboxRun has changed the working
  // directory.
  static const std::string text = read_whole(fs::path(Z7_SOURCE_DIR) / "examples" / "z7.isa");
  return text;
}

const std::string& bundled_source() {
  static const std::string text = read_whole(fs::path(Z7_SOURCE_DIR) / "examples" / "tabela.asm");
  return text;
}

// Checks top-level names only, folders included; an allowed name that is absent is no error.
void require_only(std::initializer_list<std::string_view> allowed) {
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    bool known = false;
    for (std::string_view a : allowed) known = known || name == a;
    if (!known) {
      std::fprintf(stderr, "the run left an unexpected file: %s\n", name.c_str());
      std::abort();
    }
  }
}

void run_assembler(const std::vector<std::string>& argv) {
  // Lives for this call only, so the captured text is dropped on return.
  z7::TextOut console;
  z7::assemble_to(static_cast<int>(argv.size()), argv, console);
}

}  // namespace z7fuzz
