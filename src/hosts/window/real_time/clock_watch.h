// Watches how far the machine's clock strays from the wall clock, for the
// figures the window program reports on request. Placed after the pacer, it
// sees the machine as the pacer leaves it.
#pragma once

#include "hosts/window/real_time/wall_clock.h"
#include "machine/host_hooks.h"

class ClockWatch : public HostHooks {
 public:
  // The first second is start-up (the window and the audio device opening).
  static constexpr Time kSettle = kSecond;

  explicit ClockWatch(WallClock& clock) : clock_(clock) {}

  // The next call's machine time is matched to the wall clock's then (a new
  // run, after a seek).
  void Reanchor() { anchored_ = false; }

  void Pace(Time now) override { Observe(now); }
  Time Idle(Time now, Time next_event) override;
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }

  Time MostBehind() const { return most_behind_; }  // the wall clock ahead of the machine
  Time MostAhead() const { return most_ahead_; }    // the machine ahead of the wall clock

 private:
  void Observe(Time machine);

  WallClock& clock_;
  bool anchored_ = false;
  Time origin_ = 0;  // wall time at machine time 0
  Time most_behind_ = 0;
  Time most_ahead_ = 0;
};
