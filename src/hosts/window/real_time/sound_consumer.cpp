#include "hosts/window/real_time/sound_consumer.h"

#include <algorithm>

void SoundConsumer::Fill(int16_t* stereo, size_t frames) {
  if (!playing_) {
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
  playing_ = false;
}
