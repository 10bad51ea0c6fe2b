#include "hosts/window/real_time/sound_steering.h"

#include <algorithm>
#include <cmath>

namespace {

// Zero inside the band, growing linearly to `largest` over the span past it,
// with the stray's sign.
double Ramp(double stray, double band, double span, double largest) {
  const double beyond = std::max(0.0, std::abs(stray) - band);
  const double size = std::min(1.0, beyond / span) * largest;
  return stray > 0 ? size : -size;
}

}  // namespace

Steering Steer(double stray_ms, const SteeringLimits& limits) {
  return {Ramp(stray_ms, limits.ResampleBandMs, limits.ResampleSpanMs, limits.ResampleMax),
          -Ramp(stray_ms, limits.PaceBandMs, limits.PaceSpanMs, limits.PaceMax)};
}
