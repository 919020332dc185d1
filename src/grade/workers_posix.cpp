// The threads of t7tool corrige on POSIX systems (and the browser's build, which starts
// none): std::thread.
#include <system_error>
#include <thread>
#include <vector>

#include "grade/workers.hpp"

namespace z7::grade {

unsigned machine_cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

void run_workers(unsigned count, const std::function<void(unsigned)>& work) {
  std::vector<std::thread> threads;
  for (unsigned k = 1; k < count; ++k) {
    try {
      threads.emplace_back(work, k);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones started and this one share the work
    }
  }
  work(0);
  for (std::thread& t : threads) t.join();
}

}  // namespace z7::grade
