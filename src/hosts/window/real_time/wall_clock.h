// Wall time for the real-time hosts, behind an interface so tests can run a
// pacer on a clock of their own.
#pragma once

#include "machine/time.h"

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Time since some fixed start, in the machine's units.
  virtual Time Now() = 0;
  virtual void SleepUntil(Time wall) = 0;
};

class SteadyWallClock : public WallClock {
 public:
  Time Now() override;
  void SleepUntil(Time wall) override;
};

// Something that can wake a sleeping pacer: the keyboard.
class InputWaiter {
 public:
  virtual ~InputWaiter() = default;
  // Takes whatever input is there without waiting.
  virtual void Poll() = 0;
  // Waits up to `duration` for input and takes it; true when some arrived.
  virtual bool WaitFor(Time duration) = 0;
};
