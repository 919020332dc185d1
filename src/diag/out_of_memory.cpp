// The report "ERRO: MEMORIA INSUFICIENTE": on the console with "\n\n", in debug.inf with
// "\n", each written from static bytes with the CR LF already in them, so that nothing is
// allocated on the way out of a run that has no memory left.
#include "diag/out_of_memory.hpp"

#include <cstdio>
#include <new>
#include <string_view>

#include "diag/errors.hpp"

namespace z7 {

namespace {

constexpr std::string_view kConsoleText = "ERRO: MEMORIA INSUFICIENTE\n\n";
constexpr std::string_view kConsoleBytes = "ERRO: MEMORIA INSUFICIENTE\r\n\r\n";
constexpr std::string_view kStatusBytes = "ERRO: MEMORIA INSUFICIENTE\r\n";

}  // namespace

void show_out_of_memory(TextOut& console) {
  console.flush();
  try {
    console << kConsoleText;
  } catch (const std::bad_alloc&) {
    // Only a console that collects its bytes in memory (no stream) can need memory here;
    // its report is lost rather than thrown out of the run.
  }
  console.flush();
}

void show_out_of_memory_on_stdout() {
  set_binary_mode(stdout);
  std::fwrite(kConsoleBytes.data(), 1, kConsoleBytes.size(), stdout);
  std::fflush(stdout);
}

bool log_out_of_memory() { return write_whole_file(kStatusFileName, kStatusBytes); }

void write_out_of_memory_status_form(std::FILE* f) {
  set_binary_mode(f);
  std::fwrite(kStatusBytes.data(), 1, kStatusBytes.size(), f);
  std::fflush(f);
}

}  // namespace z7
