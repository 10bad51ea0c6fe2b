/*
 * Counts frames from an anchor, a tick value paired with the frame count reached there. Only a
 * change of the voice count moves the anchor, after which a Boundary taken earlier no longer
 * holds.
 */
#include "machine/gf1/gf1_frame_clock.h"

#include "machine/gf1/gf1_registers.h"

namespace gf1 {

// Widened before multiplying: in 64 bits the product would overflow after about 15 seconds of
// picoseconds.
FrameClock::Ticks FrameClock::TicksAt(Time now) { return static_cast<Ticks>(now) * kVoiceRate; }

FrameClock::Ticks FrameClock::FramePeriod() const {
  return static_cast<Ticks>(voices_) * (kSecond / kPicosecond);
}

uint64_t FrameClock::FramesDue(Time now) const {
  const Ticks elapsed = TicksAt(now) - anchor_ticks_;
  if (elapsed <= 0) return anchor_frames_;
  return anchor_frames_ + static_cast<uint64_t>(elapsed / FramePeriod());
}

Time FrameClock::TimeOfFrame(uint64_t frames) const {
  if (frames <= anchor_frames_) return 0;
  const Ticks ticks = anchor_ticks_ + static_cast<Ticks>(frames - anchor_frames_) * FramePeriod();
  // Rounds up, so that FramesDue at the returned time already counts the frame: with 14 voices
  // frame 1 ends at 22,675,736.96 ps and gives 22,675,737.
  return static_cast<Time>((ticks + kVoiceRate - 1) / kVoiceRate);
}

FrameClock::Boundary FrameClock::BoundaryOf(uint64_t frames) const {
  if (frames <= anchor_frames_) return Boundary{};
  const Ticks ticks = anchor_ticks_ + static_cast<Ticks>(frames - anchor_frames_) * FramePeriod();
  return Boundary{frames, static_cast<int64_t>(ticks / kVoiceRate),
                  static_cast<int64_t>(ticks % kVoiceRate)};
}

void FrameClock::SetStep() {
  const auto period = static_cast<int64_t>(FramePeriod());
  step_whole_ = period / kVoiceRate;
  step_part_ = period % kVoiceRate;
  step_rate_ = kVoiceRate;
}

void FrameClock::SetVoices(int voices, Time now) {
  if (voices == voices_) return;
  // Counted while voices_ still holds the old rate.
  const uint64_t frames = FramesDue(now);
  Ticks into_frame =
      TicksAt(now) - anchor_ticks_ - static_cast<Ticks>(frames - anchor_frames_) * FramePeriod();
  if (into_frame < 0) into_frame = 0;
  // The same fraction of a frame, measured in the new frame length.
  const Ticks carried = into_frame * voices / voices_;
  // From 14 to 28 voices half way into a frame, 7 x 10^12 ticks become 14 x 10^12, half of the new
  // period.
  anchor_ticks_ = TicksAt(now) - carried;
  anchor_frames_ = frames;
  voices_ = voices;
  SetStep();
}

}  // namespace gf1
