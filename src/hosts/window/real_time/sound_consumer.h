// The audio device's side of the ring: it plays what the machine wrote, and
// after an empty ring (at start, or after a stall) stays silent until the ring
// holds its target again, so the latency comes back to where it was. The ring
// is then kept at the target plus half of one read: the device takes a whole
// read at once, so the fill averages out at the target.
//
// Volume, mute and pause act here, on the way out: a change of gain is a
// ramp across one read, so it never clicks, and a paused consumer fades out
// over one read and then plays silence without taking from the ring.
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

  // From any thread. `volume` from 0 to 1.
  void SetVolume(double volume) { volume_.store(static_cast<float>(volume)); }
  void SetPaused(bool paused) { paused_.store(paused); }

  // Times the ring ran dry while playing (the silence before the first start
  // is none).
  uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  AudioRing& ring_;
  size_t target_;
  void Play(int16_t* stereo, size_t frames);
  void ApplyGain(int16_t* stereo, size_t frames, float target);

  bool playing_ = false;  // the device thread's alone
  float gain_ = 1;        // the device thread's alone: the gain the last read ended on
  std::atomic<float> volume_{1};
  std::atomic<bool> paused_{false};
  std::atomic<uint64_t> underruns_{0};
};
