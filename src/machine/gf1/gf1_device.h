// The state behind Gf1: the card's registers, its voices, its memory, the
// frame clock and the output not yet handed to the host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "machine/gf1/gf1.h"
#include "machine/gf1/gf1_frame_clock.h"
#include "machine/gf1/gf1_memory.h"
#include "machine/gf1/gf1_mixer.h"
#include "machine/gf1/gf1_registers.h"
#include "machine/gf1/gf1_voice.h"

namespace gf1 {
// An allocator whose resize leaves new elements as they are: the clip writes
// every frame it appends, so zeroing them first is wasted.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  UninitialisedAllocator() = default;
  template <typename U>
  explicit UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
}  // namespace gf1

struct Gf1::State {
  State(uint16_t card_base, uint32_t memory_kib, HostHooks* host_hooks)
      : base(card_base), hooks(host_hooks), memory(memory_kib) {}

  uint16_t base;
  HostHooks* hooks;
  gf1::CardMemory memory;
  std::array<gf1::Voice, gf1::kMaxVoices> voices{};
  // Power-on: 14 voices, the chip held in reset, line out off.
  gf1::FrameClock clock{gf1::kMinVoices};
  uint8_t active_voices_register = gf1::kMinVoices - 1;
  uint8_t reset = 0;
  uint8_t mix_control = gf1::kMixPowerOn;

  // Every voice has been mixed, and the sums clipped into `pending`, up to
  // frames_rendered. A port access brings only the voice it touches up to
  // the present: each voice's output depends on its own registers alone, and
  // the sums add up in any order. Whatever acts on all voices (memory, the
  // reset and active-voice registers, mix control) brings all of them level.
  uint64_t frames_rendered = 0;
  std::array<uint64_t, gf1::kMaxVoices> voice_frames{};  // how far each voice is mixed
  uint64_t frames_due = 0;  // frames completed at the last look at the clock
  // Until this time no new frame is due: most port accesses fall between two
  // frames and skip the frame clock's arithmetic. It is next_frame's time,
  // next_frame being frame frames_due + 1 once the clock was looked at.
  Time next_frame_at = 0;
  gf1::FrameClock::Boundary next_frame;
  uint32_t frame_counter = 0;  // the chip's own count at frames_rendered, drives slow ramps
  // Per voice, the frame up to which (not mixed through) its ramp control byte
  // keeps the value it has now; 0 until worked out again after a write to the
  // voice or to what every voice follows.
  std::array<uint64_t, gf1::kMaxVoices> ramp_control_holds_until{};
  gf1::MixSums sums;  // the frames from frames_rendered on
  // Output held back before it is handed to the host between catch-ups.
  static constexpr size_t kFlushFrames = 4096;
  // Rendered stereo frames not yet handed over.
  std::vector<int16_t, gf1::UninitialisedAllocator<int16_t>> pending;

  uint8_t voice_select = 0;
  uint8_t register_select = 0;
  uint8_t data_low = 0;     // low byte of a 16-bit register write
  uint16_t read_latch = 0;  // taken when the register select asks for a read
  uint32_t memory_address = 0;

  bool Running() const { return (reset & gf1::kResetRun) != 0; }
  bool Audible() const {
    return (reset & gf1::kResetDacEnable) && !(mix_control & gf1::kMixLineOutOff);
  }
  int Voices() const { return clock.Voices(); }

  // Rendering (gf1_render.cpp).
  void RenderUpTo(Time now);  // every voice, and the sums clipped
  // Inline, with the work out of line: most port accesses find the voice
  // up to date and no new frame due.
  void CatchUpVoice(int voice, Time now) {
    if (voice >= Voices()) return;  // the chip does not visit it
    LookAtClock(now);
    if (voice_frames[voice] < frames_due) BringVoiceUp(voice, now);
  }
  // A read of the ramp control byte, which a driver polls while a ramp runs:
  // the voice is mixed only once the byte may have changed.
  void CatchUpForRampControl(int voice, Time now) {
    if (voice >= Voices()) return;
    LookAtClock(now);
    if (voice_frames[voice] >= frames_due || frames_due <= ramp_control_holds_until[voice]) return;
    ramp_control_holds_until[voice] = voice_frames[voice] + HoldingFrames(voice);
    if (frames_due <= ramp_control_holds_until[voice]) return;
    BringVoiceUp(voice, now);
    ramp_control_holds_until[voice] = 0;
  }
  uint64_t HoldingFrames(int voice) const;
  // The earliest time at which a read of the voice's ramp control byte may
  // find it changed; `now` where the next read mixes the voice first.
  Time RampControlChangesAt(int voice, Time now);
  void LookAtClock(Time now) {
    if (now >= next_frame_at) CountFramesDue(now);
  }
  __attribute__((noinline)) void BringVoiceUp(int voice, Time now);
  __attribute__((noinline)) void CountFramesDue(Time now);
  void Flush();
  // `to_the_clip`: the sums are clipped at `frame` next.
  void MixVoiceTo(int voice, uint64_t frame, bool to_the_clip);

  // Registers (gf1_ports.cpp).
  void SelectRegister(uint8_t value, Time now);
  // Out of line, so that the common port accesses stay short.
  __attribute__((noinline)) void WriteDataHigh(uint8_t value, Time now);
  __attribute__((noinline)) void WriteMemory(uint8_t value, Time now);
  void WriteRegister(uint8_t reg, uint16_t value, Time now);
  uint16_t ReadRegister(uint8_t reg) const;
  void WriteActiveVoices(uint8_t value, Time now);
  void WriteReset(uint8_t value);
};
