// The machine's one clock. It only moves forward: by operation costs, waits
// and idle skips.
#pragma once

#include "machine/time.h"

class Clock {
 public:
  Time Now() const { return now_; }
  void MoveTo(Time t) {
    if (t > now_) now_ = t;
  }

 private:
  Time now_ = 0;
};
