// The chip's output stage: each voice's interpolated sample times its left
// and right gain, summed and clipped (docs/hardware.md: "Output of a voice",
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

// A pan attenuation that mutes its side whatever the volume.
constexpr int32_t kMutedSide = 0x10000;

// The log-domain gain (256 + m) / 2^(24 - e) of a 12-bit volume less one
// side's pan attenuation; muted where that goes below 0.
inline SideGain SideGainOf(int32_t volume, int32_t attenuation) {
  const int32_t attenuated = volume - attenuation;
  if (attenuated < 0) return SideGain{0, 0};
  return SideGain{256 + (attenuated & 0xFF), 24 - (attenuated >> 8)};
}

// Each side's attenuation for a pan position (0..15).
int32_t LeftAttenuation(uint8_t pan);
int32_t RightAttenuation(uint8_t pan);

// The log-domain gain of a 12-bit volume, after the pan's attenuation for
// each side.
VoiceGains GainsOf(uint16_t volume, uint8_t pan);

// Interpolated between the samples at floor(position) and the one after it;
// 8-bit data scaled by 256. `memory` is the 1 MiB address space.
int32_t InterpolatedSample(const Voice& voice, const uint8_t* memory);

// One sample times one side's gain, as the chip scales it.
inline int32_t Scaled(int32_t sample, SideGain gain) {
  return (sample * gain.Multiplier) >> gain.Shift;
}

// How far one voice may be mixed ahead of the others: the sums hold that many
// frames, from the first frame not yet clipped on.
constexpr int kLagFrames = 1024;

// Per side, the sums of every voice's output for each frame so far mixed,
// and what every frame up to the next clip gets alike (voices holding one
// value all along).
struct MixSums {
  alignas(32) std::array<int32_t, kLagFrames> Left{};
  alignas(32) std::array<int32_t, kLagFrames> Right{};
  int32_t SteadyLeft = 0;
  int32_t SteadyRight = 0;
};

// Where one voice's frames go: the sums from its first frame on, and whether
// those frames are all of them up to the next clip, so that a steady value
// may go once into the steady part.
struct VoiceOutput {
  MixSums& Sums;
  int First;
  bool ToTheClip;
};

// Adds `frames` frames of one voice to the sums and moves the voice on.
// `frame_counter` is the chip's global frame count at the first of them; the
// voice's slow ramps update when its low bits match the voice's inverted
// number.
void MixVoice(Voice& voice, int index, const uint8_t* memory, uint32_t frame_counter, int frames,
              const VoiceOutput& output);

// How many frames, from the one whose global count is `frame_counter` on and
// at most `most`, the voice runs before its ramp control byte changes (the
// ramp meets a bound): the byte a poll reads is the same after any of them.
// Steps only the ramp, on a copy, so a poll need not mix the voice.
uint64_t FramesBeforeRampControlChanges(const Voice& voice, int index, uint32_t frame_counter,
                                        uint64_t most);

// Moves a voice on without output (the DAC is off but the chip runs).
void AdvanceVoice(Voice& voice, int index, uint32_t frame_counter, int frames);

// The first `frames` sums with the steady part, clipped to 16 bits, never
// wrapping, as interleaved stereo; the sums start again from zero.
void ClipFrames(MixSums& sums, int frames, int16_t* out);

}  // namespace gf1
