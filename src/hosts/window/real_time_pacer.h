// Keeps the machine's clock within a few milliseconds of the wall clock: the
// machine sleeps when it is ahead and runs flat out when it is behind.
#pragma once

#include "hosts/window/real_time/wall_clock.h"
#include "machine/host_hooks.h"

class RealTimePacer : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  // Slack before the pacer sleeps: a machine at most this far ahead runs on.
  static constexpr Time kSlack = 2 * kMillisecond;
  // A machine further behind than this (a stalled host) gives up the lost
  // time instead of racing through it, so the show never rushes for long.
  static constexpr Time kLongestLag = 250 * kMillisecond;
  // The longest single sleep in Idle, however far off the next event is.
  static constexpr Time kLongestIdle = 100 * kMillisecond;
  // How often input is looked at while the machine runs flat out.
  static constexpr Time kPollInterval = 5 * kMillisecond;

  // The machine time of the first call is matched to the wall clock's time
  // then. `input` may be null; both must outlive the pacer.
  RealTimePacer(WallClock& clock, InputWaiter* input);

  // The next call's machine time is matched to the wall clock's then (a new
  // run, after a seek).
  void Reanchor() { anchored_ = false; }

  void Pace(Time now) override;
  Time Idle(Time now, Time next_event) override;

 private:
  void Anchor(Time now);
  Time WallAsMachine();  // the wall clock on the machine's time line
  void CatchUpLag(Time now);
  void PollNowAndThen(Time now);  // at most once per kPollInterval
  // Sleeps until the wall clock reaches machine time `until`; true when input
  // cut the sleep short.
  bool SleepUntil(Time until);

  WallClock& clock_;
  InputWaiter* input_;
  bool anchored_ = false;
  Time origin_ = 0;  // wall time at machine time 0
  Time last_poll_ = 0;
};
