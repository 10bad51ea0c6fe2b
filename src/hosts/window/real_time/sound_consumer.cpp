/*
 * Turns the ring's contents into device output: Fill takes a read through Play, which gives
 * silence until enough is stored, then through ApplyGain, which scales it. The playing state and
 * the gain carry over from read to read.
 */
#include "hosts/window/real_time/sound_consumer.h"

#include <algorithm>
#include <cmath>

void SoundConsumer::Fill(int16_t* stereo, size_t frames) {
  const bool paused = paused_.load();
  if (paused && gain_ == 0) {
    std::fill_n(stereo, 2 * frames, int16_t{0});
    return;
  }
  Play(stereo, frames);
  ApplyGain(stereo, frames, paused ? 0.0F : volume_.load());
}

void SoundConsumer::Play(int16_t* stereo, size_t frames) {
  if (!playing_) {
    // With a target of 960 and reads of 480 frames, playing starts at 1200.
    const size_t start = target_ + frames / 2;
    const size_t fill = ring_.Fill();
    if (fill < start) {
      std::fill_n(stereo, 2 * frames, int16_t{0});
      return;
    }
    // A burst after a stall would otherwise stay as extra latency.
    ring_.Discard(fill - start);
    playing_ = true;
  }
  const size_t read = ring_.Read(stereo, frames);
  if (read == frames) return;
  std::fill_n(stereo + 2 * read, 2 * (frames - read), int16_t{0});
  underruns_.fetch_add(1, std::memory_order_relaxed);
  // Makes the next read wait for the full start level instead of playing each scrap as it arrives.
  playing_ = false;
}

// From the gain the last read ended on to `target`, straight across this one.
void SoundConsumer::ApplyGain(int16_t* stereo, size_t frames, float target) {
  if (gain_ == 1 && target == 1) return;
  const float step = frames > 0 ? (target - gain_) / static_cast<float>(frames) : 0;
  for (size_t i = 0; i < frames; ++i) {
    // Counting from i + 1 lands the last frame on the target.
    const float gain = gain_ + step * static_cast<float>(i + 1);
    for (size_t c = 0; c < 2; ++c) {
      int16_t& sample = stereo[2 * i + c];
      sample = static_cast<int16_t>(std::lround(static_cast<float>(sample) * gain));
    }
  }
  gain_ = target;
}
