// Stereo 16-bit frames passed from the thread that runs the machine to the
// audio device's callback without a lock: one writer, one reader.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class AudioRing {
 public:
  // Holds at least `frames` frames (rounded up to a power of two).
  explicit AudioRing(size_t frames);
  AudioRing(const AudioRing&) = delete;
  AudioRing& operator=(const AudioRing&) = delete;

  // Writer: stores as many of the frames as there is room for, in order, and
  // returns how many that was.
  size_t Write(const int16_t* stereo, size_t frames);
  // Reader: takes up to `frames` of the oldest frames; returns how many.
  size_t Read(int16_t* stereo, size_t frames);
  // Reader: drops up to `frames` of the oldest frames; returns how many.
  size_t Discard(size_t frames);

  // Frames held, as either side sees it at this moment.
  size_t Fill() const;
  size_t Capacity() const { return mask_ + 1; }

 private:
  // Copies `frames` frames between the ring from `position` on and `outside`.
  void CopyIn(size_t position, const int16_t* outside, size_t frames);
  void CopyOut(size_t position, int16_t* outside, size_t frames) const;

  std::vector<int16_t> samples_;
  size_t mask_;
  // Frames ever read and ever written; they only grow, and wrap together.
  alignas(64) std::atomic<size_t> read_{0};
  alignas(64) std::atomic<size_t> written_{0};
};
