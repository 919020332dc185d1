// The threads of t7tool corrige on Windows: CreateThread, which the win32 thread model of
// the toolchain leaves as the way to start one.
#include <windows.h>

#include <vector>

#include "grade/workers.hpp"

namespace z7::grade {

namespace {

struct Job {
  const std::function<void(unsigned)>* work = nullptr;
  unsigned index = 0;
};

DWORD WINAPI start(LPVOID p) {
  const Job* job = static_cast<const Job*>(p);
  (*job->work)(job->index);
  return 0;
}

}  // namespace

unsigned machine_cores() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors == 0 ? 1 : info.dwNumberOfProcessors;
}

void run_workers(unsigned count, const std::function<void(unsigned)>& work) {
  std::vector<Job> jobs(count);
  std::vector<HANDLE> threads;
  for (unsigned k = 1; k < count; ++k) {
    jobs[k] = Job{&work, k};
    HANDLE h = CreateThread(nullptr, 0, start, &jobs[k], 0, nullptr);
    if (h == nullptr) break;  // no more threads: the ones started and this one share the work
    threads.push_back(h);
  }
  work(0);
  for (HANDLE h : threads) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
}

}  // namespace z7::grade
