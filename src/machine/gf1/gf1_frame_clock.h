// The card's frame clock: how many frames the chip has produced by a machine
// time, at 617,400 / voices frames per second from time 0. Exact integer
// arithmetic, so the clock never drifts, also across changes of the rate.
#pragma once

#include <cstdint>

#include "machine/time.h"

namespace gf1 {

class FrameClock {
 public:
  explicit FrameClock(int voices) : voices_(voices) {}

  int Voices() const { return voices_; }
  // Frames completed by `now` (never fewer than at the last rate change).
  uint64_t FramesDue(Time now) const;
  // From `now` on the clock runs at the rate for `voices`; the part of a
  // frame already elapsed is carried over, so no time is lost or gained.
  void SetVoices(int voices, Time now);
  // The earliest machine time by which `frames` frames are complete.
  Time TimeOfFrame(uint64_t frames) const;

 private:
  // Time is kept in ticks of 1/617,400 ps, in which one frame lasts exactly
  // voices x 10^12 ticks.
  using Ticks = __int128;
  static Ticks TicksAt(Time now);
  Ticks FramePeriod() const;

  Ticks anchor_ticks_ = 0;  // a point of the clock, anchor_frames_ frames in
  uint64_t anchor_frames_ = 0;
  int voices_;
};

}  // namespace gf1
