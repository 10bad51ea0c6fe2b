/*
 * Converts each piece of sound to the device's rate, writes it to the ring and corrects the rate
 * from the fill that results. Audio runs the loop: the steering worked out by Update after one
 * piece is applied to the next one's conversion. Frames beyond the ceiling are dropped and
 * counted, and Count gathers figures once the fill has settled.
 */
#include "hosts/window/real_time/sound_producer.h"

#include <algorithm>
#include <cmath>

namespace {

// The fill is averaged over about this many pieces, so that the saw-tooth of
// writes and device reads does not steer.
constexpr double kSmoothing = 1.0 / 32;

}  // namespace

SoundProducer::SoundProducer(AudioRing& ring, double device_rate, size_t target_frames,
                             SteeredClock* pace)
    : ring_(ring),
      converter_(device_rate),
      device_rate_(device_rate),
      target_(target_frames),
      ceiling_(target_frames + static_cast<size_t>(device_rate * kCeilingMs / 1000)),
      pace_(pace) {}

void SoundProducer::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  const size_t fill_before = ring_.Fill();
  const bool silent = std::all_of(stereo, stereo + 2 * frames, [](int16_t s) { return s == 0; });
  // A piece refused here is not converted and leaves the steering as it was.
  if (fill_before >= ceiling_) {
    CountDropped(frames, silent);
    return;
  }
  converted_.clear();
  converter_.Convert(stereo, frames, frames_per_second * (1 + steering_.Resample), converted_);
  const size_t count = std::min(converted_.size() / 2, ceiling_ - fill_before);
  const size_t written = ring_.Write(converted_.data(), count);
  if (written < converted_.size() / 2) {
    // Dropped frames are counted at the card's rate: 480 left over at 48000 become 441 for a 44100
    // source.
    CountDropped(
        static_cast<uint64_t>(std::llround(static_cast<double>(converted_.size() / 2 - written) *
                                           frames_per_second / device_rate_)),
        silent);
  }
  Update(fill_before, fill_before + written);
  if (reached_target_ && settling_ > 0) settling_ -= static_cast<double>(written);
  Count(fill_before + written);
}

void SoundProducer::CountDropped(uint64_t frames, bool silent) {
  (silent ? figures_.DroppedSilentFrames : figures_.DroppedFrames) += frames;
}

// Until the ring first reaches its target (the device starts playing then)
// there is nothing to hold steady.
void SoundProducer::Update(size_t fill_before, size_t fill_after) {
  if (!reached_target_) {
    if (fill_after < target_) return;
    reached_target_ = true;
    settling_ = device_rate_;
    smoothed_fill_ = static_cast<double>(target_);
  }
  const double mean = 0.5 * static_cast<double>(fill_before + fill_after);
  smoothed_fill_ += kSmoothing * (mean - smoothed_fill_);
  // At 48000, a smoothed fill 96 frames above the target is 2 ms, 1 ms past the default resample
  // band, so a third of the largest change applies.
  const double stray_ms = (smoothed_fill_ - static_cast<double>(target_)) * 1000.0 / device_rate_;
  steering_ = Steer(stray_ms);
  if (pace_ != nullptr) {
    pace_->SetSkew(steering_.Pace);
  } else {
    // Without a clock to steer, zero keeps the reported figures to what was applied.
    steering_.Pace = 0;
  }
}

void SoundProducer::Count(size_t fill_after) {
  if (!reached_target_ || settling_ > 0) return;
  Figures& f = figures_;
  // The first piece sets the minimum, because the initial 0 would otherwise win every comparison.
  f.FillMin = f.Pieces == 0 ? fill_after : std::min(f.FillMin, fill_after);
  f.FillMax = std::max(f.FillMax, fill_after);
  ++f.Pieces;
  fill_sum_ += static_cast<double>(fill_after);
  f.FillMean = fill_sum_ / static_cast<double>(f.Pieces);
  f.Least = {std::min(f.Least.Resample, steering_.Resample),
             std::min(f.Least.Pace, steering_.Pace)};
  f.Most = {std::max(f.Most.Resample, steering_.Resample), std::max(f.Most.Pace, steering_.Pace)};
}
