/*
 * Holds stereo frames in a power-of-two buffer indexed by two running counts, which are masked
 * into positions only when copying. Write alone moves the written count, and Read and Discard
 * alone move the read count, so one writer and one reader need no lock. Each side publishes its
 * count only after its copy is finished.
 */
#include "hosts/window/real_time/audio_ring.h"

#include <algorithm>
#include <bit>

// Asking for 1000 frames gives 1024, so 2048 samples and a mask of 1023; zero is raised to one
// frame.
AudioRing::AudioRing(size_t frames)
    : samples_(2 * std::bit_ceil(std::max<size_t>(frames, 1))), mask_(samples_.size() / 2 - 1) {}

size_t AudioRing::Write(const int16_t* stereo, size_t frames) {
  const size_t written = written_.load(std::memory_order_relaxed);
  const size_t read = read_.load(std::memory_order_acquire);
  // The difference is the fill even after the counts wrap, since unsigned subtraction wraps with
  // them.
  const size_t count = std::min(frames, Capacity() - (written - read));
  CopyIn(written, stereo, count);
  written_.store(written + count, std::memory_order_release);
  return count;
}

size_t AudioRing::Read(int16_t* stereo, size_t frames) {
  const size_t read = read_.load(std::memory_order_relaxed);
  const size_t written = written_.load(std::memory_order_acquire);
  const size_t count = std::min(frames, written - read);
  CopyOut(read, stereo, count);
  read_.store(read + count, std::memory_order_release);
  return count;
}

size_t AudioRing::Discard(size_t frames) {
  const size_t read = read_.load(std::memory_order_relaxed);
  const size_t count = std::min(frames, written_.load(std::memory_order_acquire) - read);
  read_.store(read + count, std::memory_order_release);
  return count;
}

// The read count first: it never passes a write count taken after it.
size_t AudioRing::Fill() const {
  const size_t read = read_.load(std::memory_order_acquire);
  return written_.load(std::memory_order_acquire) - read;
}

void AudioRing::CopyIn(size_t position, const int16_t* outside, size_t frames) {
  const size_t start = position & mask_;
  // With a capacity of 1024, 10 frames at start 1020 split into 4 at the end and 6 at the
  // beginning.
  const size_t first = std::min(frames, Capacity() - start);
  std::copy_n(outside, 2 * first, samples_.begin() + static_cast<ptrdiff_t>(2 * start));
  std::copy_n(outside + 2 * first, 2 * (frames - first), samples_.begin());
}

void AudioRing::CopyOut(size_t position, int16_t* outside, size_t frames) const {
  const size_t start = position & mask_;
  const size_t first = std::min(frames, Capacity() - start);
  std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(2 * start), 2 * first, outside);
  std::copy_n(samples_.begin(), 2 * (frames - first), outside + 2 * first);
}
