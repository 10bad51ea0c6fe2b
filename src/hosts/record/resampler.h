// Stereo 16-bit sound from one fixed rate to another, through libsamplerate
// (band-limited sinc interpolation), for a sound file at a rate other than
// the card's.
#pragma once

#include <samplerate.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Resampler {
 public:
  Resampler(double from_rate, int to_rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Appends what `frames` frames (interleaved) give at the new rate to `out`;
  // with `last`, also what the converter still holds. Returns empty or the
  // library's reason for a failure.
  std::string Convert(const int16_t* stereo, size_t frames, bool last, std::vector<int16_t>& out);

 private:
  SRC_STATE* state_ = nullptr;
  double ratio_;
  std::vector<float> in_, out_;
};
