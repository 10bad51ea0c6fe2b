#include "hosts/window/logic/sound_producer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The fill is averaged over about this many pieces, so the saw-tooth of
// writes and device reads does not steer the rate.
constexpr double kSmoothing = 1.0 / 32;

}  // namespace

SoundProducer::SoundProducer(AudioRing& ring, double device_rate, size_t target_frames)
    : ring_(ring), converter_(device_rate), device_rate_(device_rate), target_(target_frames) {}

void SoundProducer::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  const size_t fill_before = ring_.Fill();
  static int n = 0;
  if (++n % 10 == 0 || fill_before > 2 * target_) std::fprintf(stderr, "DBG %d fill %zu frames %zu rate %.1f corr %.4f\n", n, fill_before, frames, frames_per_second, correction_);
  if (fill_before > 2 * target_) {
    figures_.DroppedFrames += frames;
    return;
  }
  converted_.clear();
  converter_.Convert(stereo, frames, frames_per_second * (1 + correction_), converted_);
  const size_t count = converted_.size() / 2;
  const size_t written = ring_.Write(converted_.data(), count);
  if (written < count) {
    figures_.DroppedFrames += static_cast<uint64_t>(
        std::llround(static_cast<double>(count - written) * frames_per_second / device_rate_));
  }
  const size_t fill_after = fill_before + written;
  Steer(fill_before, fill_after);
  Count(fill_after);
}

// Proportional steering outside a steady band: a fuller ring takes fewer
// frames per card frame, an emptier one more. Until the ring first reaches its
// target (the device starts playing then) there is nothing to hold steady.
void SoundProducer::Steer(size_t fill_before, size_t fill_after) {
  if (!reached_target_) {
    if (fill_after < target_) return;
    reached_target_ = true;
    smoothed_fill_ = static_cast<double>(target_);
  }
  const double mean = 0.5 * static_cast<double>(fill_before + fill_after);
  smoothed_fill_ += kSmoothing * (mean - smoothed_fill_);
  const double per_ms = device_rate_ / 1000.0;
  const double off = (smoothed_fill_ - static_cast<double>(target_)) / per_ms;
  const double beyond = std::max(0.0, std::abs(off) - kSteadyBandMs);
  const double size = std::min(1.0, beyond / kCorrectionSpanMs) * kMaxCorrection;
  correction_ = off > 0 ? size : -size;
}

void SoundProducer::Count(size_t fill_after) {
  if (!reached_target_) return;
  Figures& f = figures_;
  f.FillMin = f.Pieces == 0 ? fill_after : std::min(f.FillMin, fill_after);
  f.FillMax = std::max(f.FillMax, fill_after);
  ++f.Pieces;
  fill_sum_ += static_cast<double>(fill_after);
  f.FillMean = fill_sum_ / static_cast<double>(f.Pieces);
  f.CorrectionMin = std::min(f.CorrectionMin, correction_);
  f.CorrectionMax = std::max(f.CorrectionMax, correction_);
}
