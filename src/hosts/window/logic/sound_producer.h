// The card's output on its way to the audio device: carried to the device's
// rate and written to the ring, with the rate nudged so that the ring's fill,
// which is the latency, stays steady even where the device's clock runs a
// little fast or slow against the wall clock the machine follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/rate_converter.h"
#include "hosts/window/logic/audio_ring.h"
#include "machine/host_hooks.h"

class SoundProducer : public HostHooks {
 public:
  // Within this many milliseconds of the target fill the rate is left alone.
  static constexpr double kSteadyBandMs = 3.0;
  // The correction grows over this many milliseconds past the band.
  static constexpr double kCorrectionSpanMs = 10.0;
  // The largest change of rate, well below a change of pitch anyone hears.
  static constexpr double kMaxCorrection = 0.005;

  // `target_frames` is the fill to keep, in frames at `device_rate`; a ring
  // more than twice that full takes no more (the device stalled).
  SoundProducer(AudioRing& ring, double device_rate, size_t target_frames);

  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;

  struct Figures {
    uint64_t Pieces = 0;  // pieces written since the ring first reached its target
    size_t FillMin = 0;   // ring fill after each piece, in frames
    size_t FillMax = 0;
    double FillMean = 0;
    uint64_t DroppedFrames = 0;  // card frames left out for a full ring
    double CorrectionMin = 0;    // the rate's relative change
    double CorrectionMax = 0;
  };
  const Figures& Report() const { return figures_; }
  double Correction() const { return correction_; }

 private:
  void Steer(size_t fill_before, size_t fill_after);
  void Count(size_t fill_after);

  AudioRing& ring_;
  RateConverter converter_;
  double device_rate_;
  size_t target_;
  std::vector<int16_t> converted_;
  bool reached_target_ = false;
  double smoothed_fill_ = 0;
  double correction_ = 0;
  double fill_sum_ = 0;
  Figures figures_;
};
