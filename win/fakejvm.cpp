// A stand-in for a Windows JVM: it loads t7sim.dll and calls its entry point with a JNIEnv
// of our own, for every golden case with four arguments and a few fixed checks, and
// compares what each call leaves, byte for byte, with the expected files.
//
//   fakejvm DLL CASES_DIR PROJECT_ROOT [CASE]   all cases (tests/golden/README.md has the
//                                               format), or only CASE and the fixed checks
//   fakejvm --call DLL ARGS_FILE                one call, the four strings from ARGS_FILE
//   fakejvm --console EXE CASES_DIR PROJECT_ROOT [CASE]
//                                               the same cases through a console program
//                                               (z7ari.exe), with any number of arguments
//                                               and its exit status compared too
//
// Each call runs in a child process (this program with --call) started in a fresh
// working directory, its standard output a file that the DLL's C runtime finds in its
// default text mode, so that a doubled CR would show. The child ends without flushing
// anything, so bytes that the DLL did not flush before returning are lost and show too.
//
// On i686 the entry point is called through a thunk that measures the stack pointer
// across the call: a JNICALL (__stdcall) entry pops its 24 bytes of arguments, as a
// 32-bit JVM expects; one built as __cdecl leaves them, which a JVM would not survive.
//
// Starting a child inside Wine fails now and then for no fault of the DLL; a start is
// tried three times, the call itself never twice. Z7_FAKEJVM_FAIL_STARTS=N makes the
// first N starts of every child fail, to test that.
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <jni.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntryName = "Java_Arquivo_z7ari";

// Exit statuses of a child.
constexpr UINT kCallOk = 0;
constexpr UINT kCallUsage = 2;
constexpr UINT kCallNoLibrary = 3;
constexpr UINT kCallExports = 4;
constexpr UINT kCallTrap = 5;
constexpr UINT kCallContract = 6;

// ---------------------------------------------------------------- text and files

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring widen(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, out.data(), length);
  return out;
}

std::optional<std::string> read_bytes(const fs::path& path) {
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) != 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

bool write_bytes(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::FILE* f = _wfopen(path.c_str(), L"wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The lines of a case file: each ends at a line feed; a last line without one counts.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::optional<std::string> bytes = read_bytes(path);
  return bytes ? split_lines(*bytes) : std::vector<std::string>();
}

// Non-empty lines only, for the lists (absent, dirs, copy) where a blank line means nothing.
std::vector<std::string> read_list(const fs::path& path) {
  std::vector<std::string> lines;
  for (std::string& line : read_lines(path)) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Every regular file below `root`, by its path relative to `root` with "/" separators.
std::map<std::wstring, std::string> read_tree(const fs::path& root) {
  std::map<std::wstring, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ec)) {
    if (entry.is_regular_file(ec)) {
      files[entry.path().lexically_relative(root).generic_wstring()] = read_bytes(entry.path()).value_or("");
    }
  }
  return files;
}

// A few bytes of `bytes` around `offset`, control and non-ASCII bytes escaped.
std::string excerpt(const std::string& bytes, std::size_t offset) {
  const std::size_t from = offset > 16 ? offset - 16 : 0;
  const std::size_t to = std::min(bytes.size(), offset + 16);
  std::string out = "\"";
  for (std::size_t i = from; i < to; ++i) {
    if (i == offset) out += "[>]";
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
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
  return "first difference at offset " + std::to_string(offset) + " (expected " + std::to_string(expected.size()) +
         " bytes, got " + std::to_string(actual.size()) + ")\n      expected: " + excerpt(expected, offset) +
         "\n      actual:   " + excerpt(actual, offset);
}

// ---------------------------------------------------------------- the child: one call

// A jstring of ours: the bytes GetStringUTFChars hands out, and what was done with them.
struct FakeString {
  std::string bytes;  // modified UTF-8, as a JVM gives it
  int slot = 0;       // 1 to 4, the parameter s1 to s4 that carries it
  int got = 0;
  int released = 0;
  bool is_copy_asked = false;
  bool foreign_release = false;  // released with a pointer that it did not hand out
  std::vector<int>* get_order = nullptr;
};

FakeString* fake(jstring s) { return reinterpret_cast<FakeString*>(s); }

const char* JNICALL get_string_utf_chars(JNIEnv*, jstring s, jboolean* is_copy) {
  FakeString* f = fake(s);
  ++f->got;
  f->get_order->push_back(f->slot);
  if (is_copy != nullptr) {
    f->is_copy_asked = true;
    *is_copy = JNI_FALSE;
  }
  return f->bytes.c_str();
}

void JNICALL release_string_utf_chars(JNIEnv*, jstring s, const char* chars) {
  FakeString* f = fake(s);
  ++f->released;
  if (chars != f->bytes.c_str()) f->foreign_release = true;
}

// Every other entry of the function table: reports which one was called and ends the
// child at once (it cannot return: on i686 it would not know how much stack to pop).
template <std::size_t N>
void JNICALL trap() {
  std::fprintf(stderr, "the library called JNI function %u, which this harness does not provide\n",
               static_cast<unsigned>(N));
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), kCallTrap);
}

using Slot = void(JNICALL*)();
constexpr std::size_t kTableEntries = sizeof(JNINativeInterface_) / sizeof(Slot);
static_assert(sizeof(JNINativeInterface_) == kTableEntries * sizeof(Slot));
static_assert(offsetof(JNINativeInterface_, GetStringUTFChars) == 169 * sizeof(Slot));
static_assert(offsetof(JNINativeInterface_, ReleaseStringUTFChars) == 170 * sizeof(Slot));

template <std::size_t... N>
constexpr std::array<Slot, sizeof...(N)> trap_table(std::index_sequence<N...>) {
  return {&trap<N>...};
}

JNINativeInterface_ make_function_table() {
  static constexpr std::array<Slot, kTableEntries> traps = trap_table(std::make_index_sequence<kTableEntries>());
  JNINativeInterface_ table;
  std::memcpy(&table, traps.data(), sizeof table);
  table.GetStringUTFChars = &get_string_utf_chars;
  table.ReleaseStringUTFChars = &release_string_utf_chars;
  return table;
}

// The names in the export table of a loaded module; `unnamed` counts exports by ordinal only.
std::vector<std::string> export_names(HMODULE module, DWORD& unnamed) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  unnamed = 0;
  if (dir.Size == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  unnamed = exports->NumberOfFunctions - exports->NumberOfNames;
  return names;
}

using Entry = jint(JNICALL*)(JNIEnv*, jobject, jstring, jstring, jstring, jstring);

#if defined(__i386__)
// z7_call_entry(entry, args, &left): pushes the six arguments, calls `entry`, and stores
// in `left` how many bytes the callee left on the stack (0 for __stdcall, 24 for __cdecl),
// then puts the stack pointer back where it was, so that the harness survives either.
// The stack is 16-byte aligned at the call, as the compiler's own calls leave it.
extern "C" jint z7_call_entry(Entry entry, void* const* args, long* left);
asm(R"(
  .text
  .globl _z7_call_entry
_z7_call_entry:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  andl $-16, %esp
  subl $8, %esp
  movl %esp, %esi
  movl 12(%ebp), %ecx
  pushl 20(%ecx)
  pushl 16(%ecx)
  pushl 12(%ecx)
  pushl 8(%ecx)
  pushl 4(%ecx)
  pushl (%ecx)
  call *8(%ebp)
  movl %esi, %edx
  subl %esp, %edx
  movl %esi, %esp
  movl 16(%ebp), %ecx
  movl %edx, (%ecx)
  leal -4(%ebp), %esp
  popl %esi
  popl %ebp
  ret
)");

jint call_entry(Entry entry, JNIEnv* env, const std::array<jstring, 4>& s, long& left) {
  void* const args[6] = {env, nullptr, s[0], s[1], s[2], s[3]};
  return z7_call_entry(entry, args, &left);
}
#else
// One calling convention: nothing can be left on the stack.
jint call_entry(Entry entry, JNIEnv* env, const std::array<jstring, 4>& s, long& left) {
  left = 0;
  return entry(env, nullptr, s[0], s[1], s[2], s[3]);
}
#endif

[[noreturn]] void end_child(UINT status) {
  std::fflush(stderr);
  // No exit handlers and no flushing of C runtime buffers: what the DLL left unflushed is lost.
  TerminateProcess(GetCurrentProcess(), status);
  ExitProcess(status);
}

[[noreturn]] void call_once(const std::wstring& dll, const std::wstring& args_file) {
  std::vector<std::string> args = read_lines(args_file);
  if (args.size() != 4) {
    std::fprintf(stderr, "%s: four lines expected, found %u\n", utf8(args_file).c_str(),
                 static_cast<unsigned>(args.size()));
    end_child(kCallUsage);
  }
  HMODULE module = LoadLibraryW(dll.c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", utf8(dll).c_str(), GetLastError());
    end_child(kCallNoLibrary);
  }
  DWORD unnamed = 0;
  const std::vector<std::string> names = export_names(module, unnamed);
  FARPROC proc = GetProcAddress(module, kEntryName);
  if (names != std::vector<std::string>{kEntryName} || unnamed != 0 || proc == nullptr) {
    std::string listed;
    for (const std::string& n : names) listed += " " + n;
    std::fprintf(stderr, "exports:%s (%lu by ordinal only); expected exactly %s\n", listed.c_str(), unnamed,
                 kEntryName);
    end_child(kCallExports);
  }
  const auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(proc));

  // The console program's slots 0 to 3 are source, listing switch, debug switch,
  // description; the native method takes the description first.
  std::vector<int> get_order;
  std::array<FakeString, 4> strings;
  const std::array<std::size_t, 4> slot_of_arg{3, 0, 1, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    strings[i].bytes = args[slot_of_arg[i]];
    strings[i].slot = static_cast<int>(i + 1);
    strings[i].get_order = &get_order;
  }
  const JNINativeInterface_ table = make_function_table();
  JNIEnv env;
  env.functions = &table;
  const auto js = [&](std::size_t i) { return reinterpret_cast<jstring>(&strings[i]); };
  long left = 0;
  const jint result = call_entry(entry, &env, {js(0), js(1), js(2), js(3)}, left);

  std::vector<std::string> problems;
  if (left != 0) {
    problems.push_back("the entry point left " + std::to_string(left) +
                       " bytes on the stack: it is not JNICALL (__stdcall), and a 32-bit JVM would not survive it");
  }
  if (result != 0) problems.push_back("the entry point returned " + std::to_string(result));
  if (get_order != std::vector<int>{1, 2, 3, 4}) {
    std::string order;
    for (int s : get_order) order += " s" + std::to_string(s);
    problems.push_back("GetStringUTFChars calls in the order" + order + ", expected s1 s2 s3 s4");
  }
  for (const FakeString& s : strings) {
    const std::string name = "s" + std::to_string(s.slot);
    if (s.got != 1) problems.push_back(name + " got " + std::to_string(s.got) + " times");
    if (s.released != 1) problems.push_back(name + " released " + std::to_string(s.released) + " times");
    if (s.is_copy_asked) problems.push_back(name + ": GetStringUTFChars was given an is-copy pointer");
    if (s.foreign_release) problems.push_back(name + ": released with a pointer it was not given");
  }
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  end_child(problems.empty() ? kCallOk : kCallContract);
}

// ---------------------------------------------------------------- the parent: the cases

// One argument of a command line, quoted as CommandLineToArgvW reads it back.
std::wstring quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

struct ChildRun {
  DWORD status = 0;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string problem;  // set when the child could not be run or did not end in time
};

constexpr int kStartAttempts = 3;

// The starts that are to fail on purpose (Z7_FAKEJVM_FAIL_STARTS), for the test of the retry.
int failed_starts() {
  const char* text = std::getenv("Z7_FAKEJVM_FAIL_STARTS");
  return text == nullptr ? 0 : std::atoi(text);
}

HANDLE inheritable_file(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs `program` with the command line `command` in `work`; standard input is empty,
// standard output and error go to files in `root`.
ChildRun run_child(const std::wstring& program, std::wstring command, const fs::path& root, const fs::path& work) {
  ChildRun run;
  const fs::path out_path = root / L"stdout";
  const fs::path err_path = root / L"stderr";
  HANDLE in = inheritable_file(L"NUL", false);
  HANDLE out = inheritable_file(out_path, true);
  HANDLE err = inheritable_file(err_path, true);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    run.problem = "cannot create the child's standard streams (error " + std::to_string(GetLastError()) + ")";
  } else {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Only the start is tried again: once the child runs, its call counts as it ends.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
      if (attempt != 0) Sleep(200);
      if (attempt < failed_starts()) {
        error = ERROR_INTERNAL_ERROR;
        continue;
      }
      started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, work.c_str(),
                               &startup, &process) != 0;
      if (!started) error = GetLastError();
    }
    if (!started) {
      run.problem = "cannot start the child (error " + std::to_string(error) + ", " + std::to_string(kStartAttempts) +
                    " attempts)";
    } else {
      if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
        run.problem = "the call did not end within 60 s";
      }
      GetExitCodeProcess(process.hProcess, &run.status);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  run.stdout_bytes = read_bytes(out_path).value_or("");
  run.stderr_bytes = read_bytes(err_path).value_or("");
  return run;
}

struct Harness {
  std::wstring self;
  std::wstring dll;
  std::wstring console;  // set: the cases run through this console program, not the DLL
  fs::path temp_root;
  int passed = 0;
  int failed = 0;
  int skipped = 0;
};

// A fresh directory for one call, with `work` inside it.
fs::path fresh_root(Harness& h, const std::wstring& name) {
  fs::path root = h.temp_root / name;
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / L"work", ec);
  return root;
}

// What one call is checked against.
struct Expectation {
  std::optional<std::string> stdout_bytes;    // unset: expected/stdout missing
  std::map<std::wstring, std::string> files;  // every file the call must create or change
  std::vector<std::wstring> absent;
  std::optional<DWORD> status;  // a console program's exit status; unset for a call of the DLL
};

// Runs one call in `root`/work (already laid out; `failures` holds what went wrong doing
// that) and compares what it left with `want`. Prints the verdict; a passing call's
// directory is removed.
void check_call(Harness& h, const std::string& label, const fs::path& root, const std::string& args,
                const Expectation& want, std::vector<std::string> failures = {}) {
  const fs::path work = root / L"work";
  const std::map<std::wstring, std::string> inputs = read_tree(work);
  const fs::path args_file = root / L"args";
  if (!write_bytes(args_file, args)) failures.push_back("cannot write " + utf8(args_file.wstring()));

  std::wstring program = h.self;
  std::wstring command = quote(h.self) + L" --call " + quote(h.dll) + L" " + quote(args_file.wstring());
  if (!h.console.empty()) {
    program = h.console;
    command = quote(h.console);
    for (const std::string& arg : split_lines(args)) command += L" " + quote(widen(arg));
  }
  const ChildRun run = run_child(program, command, root, work);
  if (!run.problem.empty()) failures.push_back(run.problem);
  if (want.status && run.status != *want.status) {
    failures.push_back("exit status " + std::to_string(run.status) + ", expected " + std::to_string(*want.status) +
                       "; its stderr:\n" + run.stderr_bytes);
  } else if (!want.status && run.status != kCallOk) {
    failures.push_back("the call's process ended with status " + std::to_string(run.status) + "; its stderr:\n" +
                       run.stderr_bytes);
  }

  if (want.stdout_bytes) {
    const std::string diff = compare_bytes(*want.stdout_bytes, run.stdout_bytes);
    if (!diff.empty()) failures.push_back("stdout: " + diff);
  } else {
    failures.push_back("expected/stdout is missing");
  }

  std::map<std::wstring, std::string> left;
  for (auto& [rel, bytes] : read_tree(work)) {
    auto input = inputs.find(rel);
    if (input == inputs.end() || input->second != bytes) left[rel] = std::move(bytes);
  }
  std::error_code ec;
  for (const auto& [rel, expected] : want.files) {
    auto got = left.find(rel);
    const std::string name = utf8(rel);
    if (got != left.end()) {
      const std::string diff = compare_bytes(expected, got->second);
      if (!diff.empty()) failures.push_back(name + ": " + diff);
    } else if (auto unchanged = inputs.find(rel); unchanged != inputs.end() && fs::exists(work / rel, ec)) {
      const std::string diff = compare_bytes(expected, unchanged->second);
      if (!diff.empty()) failures.push_back(name + ": " + diff);
    } else {
      failures.push_back(name + ": expected, but the run left no such file");
    }
  }
  for (const auto& [rel, bytes] : left) {
    if (want.files.count(rel) == 0) {
      failures.push_back(utf8(rel) + ": written by the run but not expected (" + std::to_string(bytes.size()) +
                         " bytes: " + excerpt(bytes, 0) + ")");
    }
  }
  for (const auto& [rel, bytes] : inputs) {
    if (!fs::exists(work / rel, ec)) failures.push_back(utf8(rel) + ": input file removed by the run");
  }
  for (const std::wstring& name : want.absent) {
    if (fs::exists(fs::symlink_status(work / name, ec))) failures.push_back(utf8(name) + ": must not exist, but does");
  }

  if (failures.empty()) {
    ++h.passed;
    std::printf("ok     %s\n", label.c_str());
    fs::remove_all(root, ec);
    return;
  }
  ++h.failed;
  std::printf("FAILED %s (working directory kept: %s)\n", label.c_str(), utf8(work.wstring()).c_str());
  for (const std::string& f : failures) std::printf("    %s\n", f.c_str());
}

// One golden case through the DLL: the same inputs, the same expected bytes as the console
// program's; the exit status is not compared (the entry point always returns 0). Through a
// console program, every case, its exit status compared too. A case that needs Linux
// itself (a file `linux_only` in its folder says why) is left out.
void run_case(Harness& h, const fs::path& dir, const fs::path& project_root) {
  const std::wstring name = dir.filename().wstring();
  const std::optional<std::string> args = read_bytes(dir / L"args");
  std::error_code ec;
  // The native method always fills four slots; other counts have no JNI equivalent.
  if (!args || (h.console.empty() && split_lines(*args).size() != 4) || fs::exists(dir / L"linux_only", ec)) {
    ++h.skipped;
    return;
  }
  const fs::path root = fresh_root(h, name);
  const fs::path work = root / L"work";
  std::vector<std::string> setup;
  const auto note = [&setup](const std::error_code& ec, const std::string& what) {
    if (ec) setup.push_back(what + ": " + ec.message());
  };
  if (fs::is_directory(dir / L"in", ec)) {
    fs::copy(dir / L"in", work, fs::copy_options::recursive, ec);
    note(ec, "copying in/");
  }
  for (const std::string& line : read_list(dir / L"copy")) {
    const std::size_t space = line.find_first_of(" \t");
    const std::size_t from = line.find_first_not_of(" \t", space);
    if (space == std::string::npos || from == std::string::npos) {
      setup.push_back("copy: no path in the line \"" + line + "\"");
      continue;
    }
    const fs::path target = work / widen(line.substr(0, space));
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(project_root / widen(line.substr(from, line.find_last_not_of(" \t\r") + 1 - from)), target,
                  fs::copy_options::overwrite_existing, ec);
    note(ec, "copy " + line);
  }
  for (const std::string& d : read_list(dir / L"dirs")) {
    fs::create_directories(work / widen(d), ec);
    note(ec, "dirs " + d);
  }

  Expectation want;
  want.stdout_bytes = read_bytes(dir / L"expected" / L"stdout");
  want.files = read_tree(dir / L"expected");
  want.files.erase(L"stdout");
  for (const std::string& a : read_list(dir / L"absent")) want.absent.push_back(widen(a));
  if (!h.console.empty()) {
    const std::vector<std::string> status = read_list(dir / L"status");
    if (status.empty()) {
      setup.push_back("the case has no status file");
    } else {
      want.status = static_cast<DWORD>(std::atoi(status.front().c_str()));
    }
  }
  check_call(h, "golden case " + utf8(name), root, *args, want, std::move(setup));
}

// The worked example, for the fixed checks: demo.isa, DEMO.ASM, and what -l -D leaves.
constexpr const char* kDemoIsa =
    "$INST\nLDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n$ENDFLAGS\n"
    "JMPD - 0 1 1 1 4 3 -12 0 0 OP A B C OP A B C\n$ENDFLAGS\n$ENDINST\n";
constexpr const char* kDemoAsm =
    "; demo\n        .CODE\nSTART:  LDL R1, BUF\n        JMPD START\n        .ENDCODE\nBUF:    DB #12H, #34H\n";
constexpr const char* kDemoListing =
    "0000\t2112\tLDL R1,#12H\r\n0001\t3FFE\tJMPD #FFEH\r\n0002\t0012\tBUF\r\n0003\t0034\t\r\n";
constexpr const char* kDemoSymbols =
    "0000\r\n2112\r\nLDL R1,#12H\r\n0001\r\n3FFE\r\nJMPD #FFEH\r\nFIMINST\r\n"
    "0000\r\n0000\r\nSTART\r\n0002\r\n0012\r\nBUF\r\n0003\r\n0034\r\n\r\nFIMMEM";

std::string demo_hex() {
  std::string hex = ":1000000021123FFE00000000000000000000000080\r\n";
  for (int r = 1; r < 16; ++r) {
    char record[64];
    std::snprintf(record, sizeof record, ":1000%02X00%s%02X\r\n", 16 * r, std::string(32, '0').c_str(),
                  (0xF0 - 16 * r) & 0xFF);
    hex += record;
  }
  return hex + ":00000001FF\r\n";
}

// Names beyond the Basic Multilingual Plane: a JVM hands them over as two three-byte
// surrogates (modified UTF-8); standard UTF-8 writes one four-byte sequence. Both must
// reach the same folder, and the outputs must land beside the source. A console program
// gets the name as UTF-16, which the harness makes from the standard UTF-8 row.
void run_folder_checks(Harness& h) {
  struct Row {
    const char* label;
    std::wstring folder;
    std::string folder_bytes;
    bool jni_only;
  };
  const std::vector<Row> rows = {
      {"folder beyond U+FFFF, modified UTF-8", L"Pasta \U0001F600", "Pasta \xED\xA0\xBD\xED\xB8\x80", true},
      {"folder beyond U+FFFF, standard UTF-8", L"Pasta \U0001F600", "Pasta \xF0\x9F\x98\x80", false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (row.jni_only && !h.console.empty()) continue;
    const fs::path root = fresh_root(h, L"folder_check_" + std::to_wstring(i));
    const fs::path folder = root / L"work" / row.folder;
    write_bytes(folder / L"DEMO.ASM", kDemoAsm);
    write_bytes(root / L"work" / L"demo.isa", kDemoIsa);
    Expectation want;
    want.stdout_bytes = std::string();
    if (!h.console.empty()) want.status = 0;
    const std::wstring rel = fs::path(row.folder).generic_wstring() + L"/";
    want.files = {{L"debug.inf", "0"},
                  {rel + L"DEMO.txt", kDemoListing},
                  {rel + L"DEMO.sym", kDemoSymbols},
                  {rel + L"DEMO.hex", demo_hex()}};
    check_call(h, row.label, root, row.folder_bytes + "/DEMO.ASM\n-l\n-D\ndemo.isa\n", want);
  }
}

int run_all(Harness& h, const fs::path& cases_dir, const fs::path& project_root, const std::wstring& only) {
  std::vector<fs::path> cases;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(cases_dir, ec)) {
    if (entry.is_directory(ec) && (only.empty() || entry.path().filename() == only)) cases.push_back(entry.path());
  }
  if (cases.empty()) {
    std::printf("no cases in %s\n", utf8(cases_dir.wstring()).c_str());
    return 1;
  }
  std::sort(cases.begin(), cases.end());
  run_folder_checks(h);
  for (const fs::path& dir : cases) run_case(h, dir, project_root);
  fs::remove(h.temp_root, ec);  // empty unless a failure kept its directory
  std::printf("fakejvm: %d passed, %d failed, %d skipped\n", h.passed, h.failed, h.skipped);
  return h.failed == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], L"--call") == 0) call_once(argv[2], argv[3]);
  Harness h;
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == L"--console") {
    args.erase(args.begin());
    if (!args.empty()) h.console = fs::absolute(args.front()).wstring();
  }
  if (args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr,
                 "usage: fakejvm DLL CASES_DIR PROJECT_ROOT [CASE]\n       fakejvm --call DLL ARGS_FILE\n"
                 "       fakejvm --console EXE CASES_DIR PROJECT_ROOT [CASE]\n");
    return 2;
  }
  // Our own report in plain line feeds.
  _setmode(_fileno(stdout), _O_BINARY);
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  h.self.assign(self, length);
  if (h.console.empty()) h.dll = fs::absolute(args[0]).wstring();
  std::error_code ec;
  h.temp_root = fs::temp_directory_path(ec) / (L"z7fakejvm-" + std::to_wstring(GetCurrentProcessId()));
  fs::create_directories(h.temp_root, ec);
  return run_all(h, args[1], args[2], args.size() == 4 ? args[3] : std::wstring());
}
