// The card's frame clock: how many frames the chip has produced by a machine
// time, at 617,400 / voices frames per second from time 0. Exact integer
// arithmetic, so the clock never drifts, also across changes of the rate.
#pragma once

#include <cstdint>

#include "machine/time.h"

namespace gf1 {

class FrameClock {
 public:
  explicit FrameClock(int voices) : voices_(voices) { SetStep(); }

  int Voices() const { return voices_; }
  // Frames completed by `now` (never fewer than at the last rate change).
  uint64_t FramesDue(Time now) const;
  // From `now` on the clock runs at the rate for `voices`; the part of a
  // frame already elapsed is carried over, so no time is lost or gained.
  void SetVoices(int voices, Time now);
  // The earliest machine time by which `frames` frames are complete.
  Time TimeOfFrame(uint64_t frames) const;

  // TimeOfFrame of `Frames`, kept as the quotient and remainder of its ticks
  // by the rate, so that the next frame's time takes additions only. Valid
  // until the rate changes; Frames is 0 where it cannot step (at or before
  // the last rate change).
  struct Boundary {
    uint64_t Frames = 0;
    int64_t Whole = 0;
    int64_t Part = 0;  // 0 <= Part < kVoiceRate
    Time At() const { return Whole + (Part != 0 ? 1 : 0); }
  };
  Boundary BoundaryOf(uint64_t frames) const;
  // The boundary one frame later.
  void Step(Boundary& boundary) const {
    boundary.Frames += 1;
    boundary.Whole += step_whole_;
    boundary.Part += step_part_;
    if (boundary.Part >= step_rate_) {
      boundary.Part -= step_rate_;
      boundary.Whole += 1;
    }
  }

 private:
  // Time is kept in ticks of 1/617,400 ps, in which one frame lasts exactly
  // voices x 10^12 ticks.
  using Ticks = __int128;
  static Ticks TicksAt(Time now);
  Ticks FramePeriod() const;
  void SetStep();

  Ticks anchor_ticks_ = 0;  // a point of the clock, anchor_frames_ frames in
  uint64_t anchor_frames_ = 0;
  int voices_;
  // One frame period as whole machine time units and the rest, in ticks.
  int64_t step_whole_ = 0;
  int64_t step_part_ = 0;
  int64_t step_rate_ = 1;  // ticks per machine time unit
};

}  // namespace gf1
