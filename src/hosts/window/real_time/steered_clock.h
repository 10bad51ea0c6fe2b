// The wall clock as the real-time pacer follows it: the real wall clock,
// run a little faster or slower on request so that the machine keeps in step
// with an audio device whose clock is off.
#pragma once

#include "hosts/window/real_time/wall_clock.h"

class SteeredClock : public WallClock {
 public:
  explicit SteeredClock(WallClock& real) : real_(real) {}

  Time Now() override;
  void SleepUntil(Time wall) override;

  // From now on this clock runs at 1 + `skew` times the real one's rate; it
  // never jumps.
  void SetSkew(double skew);
  double Skew() const { return skew_; }

 private:
  Time At(Time real) const;  // this clock's reading at a reading of the real one

  WallClock& real_;
  double skew_ = 0;
  bool anchored_ = false;
  Time real_anchor_ = 0;  // where the present rate began, on the real clock
  Time anchor_ = 0;       // and on this one
};
