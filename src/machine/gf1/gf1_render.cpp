// Catch up: the frames the chip has produced since the last access, voice by
// voice.
#include <algorithm>

#include "machine/gf1/gf1_device.h"
#include "machine/gf1/gf1_mixer.h"

void Gf1::State::CountFramesDue(Time now) {
  // Mostly a frame or two have passed since the last look: the boundaries
  // after them are found by steps, without the clock's division.
  constexpr int kMostSteps = 4;
  if (next_frame.Frames == frames_due + 1) {
    for (int i = 0; i < kMostSteps; ++i) {
      clock.Step(next_frame);
      frames_due += 1;
      next_frame_at = next_frame.At();
      if (now < next_frame_at) return;
    }
  }
  frames_due = clock.FramesDue(now);
  next_frame = clock.BoundaryOf(frames_due + 1);
  next_frame_at = next_frame.At();
}

void Gf1::State::MixVoiceTo(int v, uint64_t to, bool to_the_clip) {
  const uint64_t from = voice_frames[v];
  if (from >= to) return;
  voice_frames[v] = to;
  // In reset the chip stands still; with its output gated it runs unheard.
  if (!Running()) return;
  const auto offset = static_cast<int>(from - frames_rendered);
  const auto frames = static_cast<int>(to - from);
  const uint32_t counter = frame_counter + static_cast<uint32_t>(offset);
  if (Audible()) {
    gf1::MixVoice(voices[v], v, memory.Bytes(), counter, frames,
                  gf1::VoiceOutput{sums, offset, to_the_clip && offset == 0});
  } else {
    gf1::AdvanceVoice(voices[v], v, counter, frames);
  }
}

uint64_t Gf1::State::HoldingFrames(int v) const {
  // Far enough that a poll seldom works it out again, near enough that a
  // ramp that never meets its bound costs little to follow.
  constexpr uint64_t kMostFrames = 8192;
  const uint32_t counter = frame_counter + static_cast<uint32_t>(voice_frames[v] - frames_rendered);
  return gf1::FramesBeforeRampControlChanges(voices[v], v, counter, kMostFrames);
}

// The hold is a frame number of its own: mixing the voice part of the way
// leaves it as true as before, and only a write to the voice ends it.
Time Gf1::State::RampControlChangesAt(int v, Time now) {
  LookAtClock(now);
  uint64_t& holds = ramp_control_holds_until[v];
  if (holds <= voice_frames[v]) holds = voice_frames[v] + HoldingFrames(v);
  if (frames_due > holds) return now;
  return clock.TimeOfFrame(holds + 1);
}

void Gf1::State::BringVoiceUp(int v, Time now) {
  if (frames_due - frames_rendered > static_cast<uint64_t>(gf1::kLagFrames)) {
    RenderUpTo(now);
  } else {
    MixVoiceTo(v, frames_due, false);
  }
}

void Gf1::State::RenderUpTo(Time now) {
  LookAtClock(now);
  while (frames_rendered < frames_due) {
    const uint64_t to =
        std::min(frames_due, frames_rendered + static_cast<uint64_t>(gf1::kLagFrames));
    for (int v = 0; v < Voices(); ++v) MixVoiceTo(v, to, true);
    const auto frames = static_cast<int>(to - frames_rendered);
    const size_t at = pending.size();
    pending.resize(at + 2 * static_cast<size_t>(frames));
    gf1::ClipFrames(sums, frames, pending.data() + at);
    if (Running()) frame_counter += static_cast<uint32_t>(frames);
    frames_rendered = to;
  }
  if (pending.size() >= 2 * kFlushFrames) Flush();
}

void Gf1::State::Flush() {
  if (pending.empty()) return;
  if (hooks)
    hooks->Audio(pending.data(), pending.size() / 2,
                 static_cast<double>(gf1::kVoiceRate) / Voices());
  pending.clear();
}
