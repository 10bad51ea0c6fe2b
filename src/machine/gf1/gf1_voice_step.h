// The voice's motion per frame: the wave position and the volume ramp, with
// the chip's strict boundary tests (docs/hardware.md: "Each frame, for each
// running voice" and "Volume ramps"). Inline, because the mixer runs them per frame.
#pragma once

#include "machine/gf1/gf1_voice.h"

namespace gf1 {
namespace voice_step {

// Where a loop takes a value that overshot `bound`: back to the other end
// keeping the overshoot, or, bidirectional, reflected at the bound itself.
inline int64_t LoopForward(int64_t next, int64_t start, int64_t end, bool bidirectional) {
  return bidirectional ? 2 * end - next : start + (next - end);
}
inline int64_t LoopBackward(int64_t next, int64_t start, int64_t end, bool bidirectional) {
  return bidirectional ? 2 * start - next : end - (start - next);
}

}  // namespace voice_step

inline void Voice::StepWave() {
  const int64_t step = Frequency >> 1;  // in 1/512 sample, FC/1024 samples
  const int64_t start = LoopStart;
  const int64_t end = LoopEnd;
  const bool down = (Control & kDirectionDown) != 0;
  int64_t next = down ? Position - step : Position + step;
  const bool crossed = down ? next < start : next > end;
  if (crossed) {
    if (Control & kIrqEnable) Control |= kIrqPending;
    if (!WaveRunning()) return;  // a stopped voice only re-raises its IRQ
    if (Control & kLoop) {
      const bool bidirectional = (Control & kBidirectional) != 0;
      next = down ? voice_step::LoopBackward(next, start, end, bidirectional)
                  : voice_step::LoopForward(next, start, end, bidirectional);
      if (bidirectional) Control ^= kDirectionDown;
    } else if (!(RampControl & kRollover)) {
      Control |= kStopped;  // the position stays at its last in-range value
      return;
    }
  } else if (!WaveRunning()) {
    return;
  }
  Position = static_cast<uint32_t>(next) & kPositionMask;
}

inline void Voice::StepRamp() {
  const int step = RampRate & kRampStepMask;
  const int low = RampStart << kRampBoundShift;
  const int high = RampEnd << kRampBoundShift;
  const bool down = (RampControl & kDirectionDown) != 0;
  int next = (down ? Volume - step : Volume + step) & kVolumeMax;
  const bool crossed = down ? next < low : next > high;
  if (!crossed) {
    Volume = static_cast<uint16_t>(next);
    return;
  }
  if (RampControl & kIrqEnable) RampControl |= kIrqPending;
  if (!(RampControl & kLoop)) {
    RampControl |= kStopped;  // the volume stays at its last in-range value
    return;
  }
  const bool bidirectional = (RampControl & kBidirectional) != 0;
  next = static_cast<int>(down ? voice_step::LoopBackward(next, low, high, bidirectional)
                               : voice_step::LoopForward(next, low, high, bidirectional));
  if (bidirectional) RampControl ^= kDirectionDown;
  Volume = static_cast<uint16_t>(next & kVolumeMax);
}

}  // namespace gf1
