// The chip's output stage: each voice's interpolated sample times its left
// and right gain, summed and clipped (HARDWARE.md: "Output of a voice",
// "Volume", "Pan", "Mixing").
#pragma once

#include <array>
#include <cstdint>

#include "machine/gf1/gf1_voice.h"

namespace gf1 {

// A gain of Multiplier / 2^Shift; a muted side has Multiplier 0.
struct SideGain {
  int32_t Multiplier;
  int32_t Shift;
};

struct VoiceGains {
  SideGain Left;
  SideGain Right;
  bool Silent() const { return Left.Multiplier == 0 && Right.Multiplier == 0; }
};

// The log-domain gain (256 + m) / 2^(24 - e) of a 12-bit volume, after the
// pan's attenuation for each side.
VoiceGains GainsOf(uint16_t volume, uint8_t pan);

// Interpolated between the samples at floor(position) and the one after it;
// 8-bit data scaled by 256. `memory` is the 1 MiB address space.
int32_t InterpolatedSample(const Voice& voice, const uint8_t* memory);

// One sample times one side's gain, as the chip scales it.
inline int32_t Scaled(int32_t sample, SideGain gain) {
  return (sample * gain.Multiplier) >> gain.Shift;
}

// Frames mixed in one pass: every voice in turn adds a block of frames, so
// each stays in registers while it runs.
constexpr int kBlockFrames = 256;

// The sums of one block, per side: what each frame gets, and what every
// frame of the block gets alike (voices that hold a steady value).
struct MixBlock {
  alignas(32) std::array<int32_t, kBlockFrames> Left;
  alignas(32) std::array<int32_t, kBlockFrames> Right;
  int32_t SteadyLeft;
  int32_t SteadyRight;

  void Clear(int frames);
};

// Adds `frames` frames of one voice to `mix` and moves the voice on.
// `frame_counter` is the chip's global frame count at the first of them; the
// voice's slow ramps update when its low bits match the voice's inverted
// number.
void MixVoice(Voice& voice, int index, const uint8_t* memory, uint32_t frame_counter, int frames,
              MixBlock& mix);

// Moves a voice on without output (the DAC is off but the chip runs).
void AdvanceVoice(Voice& voice, int index, uint32_t frame_counter, int frames);

// The block's sums clipped to 16 bits, never wrapping, as interleaved stereo.
void ClipFrames(const MixBlock& mix, int frames, int16_t* out);

}  // namespace gf1
