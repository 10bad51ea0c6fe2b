// The audio device's side of the ring: it plays what the machine wrote, and
// after an empty ring (at start, or after a stall) stays silent until the ring
// holds its target again, so the latency comes back to where it was. The ring
// is then kept at the target plus half of one read: the device takes a whole
// read at once, so the fill averages out at the target.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "hosts/window/real_time/audio_ring.h"

class SoundConsumer {
 public:
  SoundConsumer(AudioRing& ring, size_t target_frames) : ring_(ring), target_(target_frames) {}

  // Called on the device's thread: fills `frames` stereo frames.
  void Fill(int16_t* stereo, size_t frames);

  // Times the ring ran dry while playing (the silence before the first start
  // is none).
  uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  AudioRing& ring_;
  size_t target_;
  bool playing_ = false;  // the device thread's alone
  std::atomic<uint64_t> underruns_{0};
};
