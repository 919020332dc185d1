// Concurrency: 8 threads x 100 runs of the driver on distinct sources, each in a folder
// of its own, must leave the same console, .hex, .txt and .sym bytes as the same runs
// made one after another. Built under ThreadSanitizer, any data race fails the run.
// Two rounds: listing on with debug off, and listing on with debug on (debug.inf is one
// file for the whole process, so its content is not compared).
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "robust_support.hpp"

namespace {

constexpr int kThreads = 8;
constexpr int kCalls = 100;

std::string base_name(const std::string& top, int t, int i) {
  return top + "/t" + std::to_string(t) + "/p" + std::to_string(i);
}

void lay_out(const std::string& top) {
  for (int t = 0; t < kThreads; ++t) {
    z7robust::fs::create_directories(top + "/t" + std::to_string(t));
    for (int i = 0; i < kCalls; ++i) z7robust::write_bytes(base_name(top, t, i) + ".ASM", z7robust::program(t, i));
  }
}

}  // namespace

int main() {
  const std::string isa = std::string(Z7_SOURCE_DIR) + "/examples/z7.isa";
  z7robust::FreshDir dir;
  int failures = 0;
  for (const char* debug : {"", "-D"}) {
    std::string round = debug[0] == '\0' ? "plain" : "debug";
    lay_out(round + "-serial");
    lay_out(round + "-threads");
    std::vector<std::vector<z7robust::RunResult>> expected(kThreads, std::vector<z7robust::RunResult>(kCalls));
    std::vector<std::vector<z7robust::RunResult>> got = expected;
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kCalls; ++i)
        expected[t][i] = z7robust::run_program(base_name(round + "-serial", t, i), "-l", debug, isa);

    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kCalls; ++i)
          got[t][i] = z7robust::run_program(base_name(round + "-threads", t, i), "-l", debug, isa);
      });
    }
    for (std::thread& th : threads) th.join();

    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kCalls; ++i) {
        const z7robust::RunResult& e = expected[t][i];
        if (!e.hex && i % 7 != 6) {
          std::fprintf(stderr, "%s: serial run %d/%d wrote no HEX image\n", round.c_str(), t, i);
          ++failures;
        }
        if (got[t][i] != e) {
          std::fprintf(stderr, "%s: run %d/%d differs between threads and one thread\n", round.c_str(), t, i);
          ++failures;
        }
      }
    }
  }
  if (failures != 0) return 1;
  std::printf("%d x %d runs in threads match the serial runs, debug off and on\n", kThreads, kCalls);
  return 0;
}
