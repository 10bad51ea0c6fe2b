// The BIOS keyboard buffer: a ring of 16 key codes of which 15 can be in use,
// filled by the host at scheduled machine times. docs/hardware.md, "DOS and the
// BIOS".
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "machine/time.h"

class Keyboard {
 public:
  static constexpr int kRingSize = 16;

  Keyboard() = default;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // A key press (scan code high, ASCII low) that arrives at `at`.
  void Schedule(Time at, uint16_t key);
  // Moves every key due by `now` into the buffer; a full buffer drops the key.
  void Arrive(Time now);
  Time NextArrival() const { return scheduled_.empty() ? kNever : scheduled_.begin()->first; }

  bool KeyWaiting() const { return head_ != tail_; }
  uint16_t PeekKey() const { return KeyWaiting() ? ring_[head_] : 0; }
  int KeysWaiting() const { return (tail_ - head_ + kRingSize) % kRingSize; }
  uint64_t DroppedKeys() const { return dropped_; }

 private:
  void Push(uint16_t key);

  std::array<uint16_t, kRingSize> ring_{};
  int head_ = 0;
  int tail_ = 0;
  uint64_t dropped_ = 0;
  std::multimap<Time, uint16_t> scheduled_;  // equal times keep their order
};
