#include "hosts/window/real_time/clock_watch.h"

#include <algorithm>

// The machine moves to `next_event` on return, and the pacer before this has
// slept until the wall clock got there.
Time ClockWatch::Idle(Time /*now*/, Time next_event) {
  Observe(next_event);
  return next_event;
}

void ClockWatch::Observe(Time machine) {
  const Time wall = clock_.Now();
  if (!anchored_) {
    anchored_ = true;
    origin_ = wall - machine;
  }
  if (machine < kSettle) return;
  const Time behind = wall - origin_ - machine;
  most_behind_ = std::max(most_behind_, behind);
  most_ahead_ = std::max(most_ahead_, -behind);
}
