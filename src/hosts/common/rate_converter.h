// Carries stereo 16-bit audio whose rate may change onto one fixed output
// rate, by duration: a chunk of n frames at rate r lasts n / r seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RateConverter {
 public:
  explicit RateConverter(double output_rate) : output_rate_(output_rate) {}

  // Appends the chunk's frames at the output rate to `out` (interleaved). At
  // the output rate itself the frames pass through unchanged; at any other
  // rate they are interpolated linearly.
  void Convert(const int16_t* stereo, size_t frames, double rate, std::vector<int16_t>& out);
  // Whether a chunk at `rate` would pass through unchanged: a caller may
  // then use the chunk as it is and only tell PassedThrough, sparing a copy.
  bool InStep(double rate) const { return rate == output_rate_ && position_ == 1.0; }
  void PassedThrough(const int16_t* stereo, size_t frames);

  double OutputRate() const { return output_rate_; }

 private:
  double output_rate_;
  // Where the next output frame falls, in input frames: 0 is last_, k is the
  // chunk's frame k - 1.
  double position_ = 1.0;
  int16_t last_[2] = {0, 0};
};
