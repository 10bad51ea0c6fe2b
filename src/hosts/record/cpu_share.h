// What the recorder's threads need to know before they spin rather than
// sleep: spinning pays only where the process has CPUs to spare.
#pragma once

#include <sched.h>

#include <thread>

// The CPUs the process may run on, which taskset narrows.
inline unsigned AllowedCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::thread::hardware_concurrency();
  return static_cast<unsigned>(CPU_COUNT(&set));
}

// One look of a spin: tells the CPU that the loop waits.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
