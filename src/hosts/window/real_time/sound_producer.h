// The card's output on its way to the audio device: carried to the device's
// rate and written to the ring, steered so that the ring's fill, which is the
// latency, stays steady even where the device's clock is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/rate_converter.h"
#include "hosts/window/real_time/audio_ring.h"
#include "hosts/window/real_time/sound_steering.h"
#include "hosts/window/real_time/steered_clock.h"
#include "machine/host_hooks.h"

class SoundProducer : public HostHooks {
 public:
  // A ring this far above its target takes no more: after a stall the
  // machine catches up in a burst, and the sound must not lag behind by it.
  static constexpr double kCeilingMs = 16.0;

  // `target_frames` is the fill to keep, in frames at `device_rate`. `pace`,
  // the clock the machine is paced by, may be null: then only the rate is
  // steered.
  SoundProducer(AudioRing& ring, double device_rate, size_t target_frames, SteeredClock* pace);

  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }

  struct Figures {
    // From one second after the ring first reached its target (the start-up
    // is over by then):
    uint64_t Pieces = 0;  // pieces written
    size_t FillMin = 0;   // ring fill after each piece, in frames
    size_t FillMax = 0;
    double FillMean = 0;
    // Card frames left out for a full ring, from the start: those that held
    // sound, and those of silence (the boot dialogue, the hold), which lose
    // nothing that would have been heard.
    uint64_t DroppedFrames = 0;
    uint64_t DroppedSilentFrames = 0;
    Steering Least;  // each part of the steering at its lowest
    Steering Most;   // and at its highest
  };
  const Figures& Report() const { return figures_; }
  const Steering& Steered() const { return steering_; }

 private:
  void Update(size_t fill_before, size_t fill_after);
  void CountDropped(uint64_t frames, bool silent);
  void Count(size_t fill_after);

  AudioRing& ring_;
  RateConverter converter_;
  double device_rate_;
  size_t target_;
  size_t ceiling_;
  SteeredClock* pace_;
  std::vector<int16_t> converted_;
  bool reached_target_ = false;
  double settling_ = 0;  // frames still to write before the figures count
  double smoothed_fill_ = 0;
  Steering steering_;
  double fill_sum_ = 0;
  Figures figures_;
};
