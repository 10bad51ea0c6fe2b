/*
 * Resamples chunk by chunk, carrying the last input frame and the fractional read position over so
 * that chunks join without a gap.
 */
#include "hosts/common/rate_converter.h"

#include <cmath>

void RateConverter::PassedThrough(const int16_t* stereo, size_t frames) {
  if (frames == 0) return;
  last_[0] = stereo[2 * (frames - 1)];
  last_[1] = stereo[2 * (frames - 1) + 1];
}

void RateConverter::Convert(const int16_t* stereo, size_t frames, double rate,
                            std::vector<int16_t>& out) {
  // Written as a negation so that a NaN rate is refused too.
  if (frames == 0 || !(rate > 0)) return;
  if (InStep(rate)) {
    out.insert(out.end(), stereo, stereo + 2 * frames);
    PassedThrough(stereo, frames);
    return;
  }
  const double step = rate / output_rate_;
  const double end = static_cast<double>(frames);
  // From 22050 to 44100 the step is 0.5: two frames give output at 1, 1.5 and 2, and 2.5 is left
  // for the next chunk.
  for (; position_ <= end; position_ += step) {
    const size_t whole = static_cast<size_t>(position_);
    const double fraction = position_ - static_cast<double>(whole);
    for (int channel = 0; channel < 2; ++channel) {
      const int a = whole == 0 ? last_[channel] : stereo[2 * (whole - 1) + channel];
      // Needed at position_ == end, where the next frame would lie beyond the chunk.
      if (fraction == 0) {
        out.push_back(static_cast<int16_t>(a));
        continue;
      }
      const int b = stereo[2 * whole + channel];
      out.push_back(static_cast<int16_t>(std::lround(a + (b - a) * fraction)));
    }
  }
  // Rebased so that 0 means this chunk's last frame, saved below.
  position_ -= end;
  last_[0] = stereo[2 * (frames - 1)];
  last_[1] = stereo[2 * (frames - 1) + 1];
}
