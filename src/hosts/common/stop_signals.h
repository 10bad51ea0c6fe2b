// SIGINT and SIGTERM as a request to stop the run and keep what it made.
#pragma once

#include <signal.h>

#include "machine/host_hooks.h"

// Catches SIGINT and SIGTERM for its lifetime. The first one is noted and
// the handler before it comes back, so that a second one ends the program
// the way it would have (the terminal restored, say). One at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal caught while one lives, or 0.
  static int Caught();
  // For tests: as if `signal` had arrived.
  static void Pretend(int signal);
};

// While one lives, threads started by this one do not take SIGINT and
// SIGTERM: the main thread alone sees them, at the moment they arrive.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Thrown out of the machine's run once a stop signal has been caught.
struct RunInterrupted {
  int Signal;
};

// A hook that ends the run from the machine's next pace or idle point after
// a stop signal, by throwing RunInterrupted (the machine unwinds from its
// hooks the way it does from its own stop).
class InterruptOnSignal : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  void Pace(Time now) override;
  // A stop is taken within 10 ms of machine time: microseconds of wall time
  // at a recording's speed.
  Time PaceInterval() const override { return 10 * kMillisecond; }
  Time Idle(Time now, Time next_event) override;
};
