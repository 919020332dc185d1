// The threads of t7tool corrige: how many cores the machine has, and a piece of work run on
// several threads at once. Two halves that CMake chooses between, workers_posix.cpp
// (std::thread) and workers_win32.cpp (the Windows API: the toolchain's win32 thread model
// has no std::thread), as the file halves of io/ are chosen.
#pragma once

#include <functional>

namespace z7::grade {

// The machine's cores, at least 1.
unsigned machine_cores();

// Runs work(0) .. work(count - 1) at once, work(0) on the calling thread, and returns when
// all have returned. A thread that cannot be started leaves its share to the others: each
// `work` takes what is left from a shared counter. `work` must not throw.
void run_workers(unsigned count, const std::function<void(unsigned)>& work);

}  // namespace z7::grade
