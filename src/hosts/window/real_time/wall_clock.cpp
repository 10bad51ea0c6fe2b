/*
 * Gives time in the machine's units from the system's monotonic clock, which setting the date does
 * not move, and sleeps on that same clock.
 */
#include "hosts/window/real_time/wall_clock.h"

#include <time.h>

#include <cerrno>

namespace {

Time ToTime(const timespec& t) {
  return static_cast<Time>(t.tv_sec) * kSecond + static_cast<Time>(t.tv_nsec) * kNanosecond;
}

timespec ToTimespec(Time t) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(t / kSecond);
  result.tv_nsec = static_cast<long>(t % kSecond / kNanosecond);
  return result;
}

}  // namespace

Time SteadyWallClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ToTime(now);
}

void SteadyWallClock::SleepUntil(Time wall) {
  const timespec until = ToTimespec(wall);
  // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}
