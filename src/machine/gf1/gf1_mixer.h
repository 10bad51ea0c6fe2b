// The chip's output stage: each voice's interpolated sample times its left
// and right gain, summed and clipped (docs/hardware.md: "Output of a voice",
// "Volume", "Pan", "Mixing").
#pragma once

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
};

// The log-domain gain (256 + m) / 2^(24 - e) of a 12-bit volume, after the
// pan's attenuation for each side.
VoiceGains GainsOf(uint16_t volume, uint8_t pan);

// Interpolated between the samples at floor(position) and the one after it;
// 8-bit data scaled by 256. `memory` is the 1 MiB address space.
int32_t InterpolatedSample(const Voice& voice, const uint8_t* memory);

// Adds `frames` frames of one voice to `mix` (stereo, interleaved) and moves
// the voice on. `frame_counter` is the chip's global frame count at the
// first of them; the voice's slow ramps update when its low bits match the
// voice's inverted number.
void MixVoice(Voice& voice, int index, const uint8_t* memory, uint32_t frame_counter, int frames,
              int32_t* mix);

// Moves a voice on without output (the DAC is off but the chip runs).
void AdvanceVoice(Voice& voice, int index, uint32_t frame_counter, int frames);

// Clips the mixed sums to 16 bits, never wrapping.
void ClipFrames(const int32_t* mix, int frames, int16_t* out);

}  // namespace gf1
