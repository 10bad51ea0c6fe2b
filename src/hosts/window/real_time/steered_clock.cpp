/*
 * Maps the real clock to a scaled one along a straight line from an anchor pair; before the first
 * change of skew it passes times through.
 */
#include "hosts/window/real_time/steered_clock.h"

#include <cmath>

Time SteeredClock::Now() { return At(real_.Now()); }

Time SteeredClock::At(Time real) const {
  if (!anchored_) return real;
  const double since = static_cast<double>(real - real_anchor_);
  return anchor_ + static_cast<Time>(std::llround(since * (1 + skew_)));
}

void SteeredClock::SleepUntil(Time wall) {
  if (!anchored_) {
    real_.SleepUntil(wall);
    return;
  }
  const double ahead = static_cast<double>(wall - anchor_);
  real_.SleepUntil(real_anchor_ + static_cast<Time>(std::llround(ahead / (1 + skew_))));
}

void SteeredClock::SetSkew(double skew) {
  if (skew == skew_) return;
  const Time real = real_.Now();
  // Read with the old skew and anchors, so it must come before they change, or the clock would
  // jump.
  anchor_ = At(real);
  real_anchor_ = real;
  anchored_ = true;
  skew_ = skew;
}
