// The mixer's inner loops: a voice's interpolated samples over a stretch of
// frames in which its position only moves by its step and its gains stay the
// same, added to a block's sums (docs/hardware.md: "Output of a voice").
// Positions stay inside the voice's bounds over such a stretch, so they neither
// wrap nor go below zero.
#pragma once

#include <cstdint>

#include "machine/gf1/gf1_mixer.h"

namespace gf1 {

// The signed word of a 16-bit voice at `address`: 16-bit voices count words
// inside their 256 KiB bank.
inline int32_t SixteenBitWordAt(const uint8_t* memory, uint32_t address) {
  constexpr uint32_t kBankBits = 0xC0000;
  constexpr uint32_t kInBankWords = 0x1FFFF;
  const uint32_t byte = (address & kBankBits) | ((address & kInBankWords) << 1);
  return static_cast<int16_t>(memory[byte] | memory[byte + 1] << 8);
}

struct Stretch {
  uint32_t Position;  // 20.9 fixed point, at the first frame
  int32_t Step;       // per frame, negative going down
  int Frames;
};

// A gain that moves each frame: the 12-bit volume at the first frame, its
// change per frame, and each side's pan attenuation (kMutedSide mutes).
// The volume stays within 0..4095 over the stretch.
struct RampGains {
  int32_t Volume;
  int32_t Delta;
  int32_t LeftAttenuation;
  int32_t RightAttenuation;
  VoiceGains At(int frame) const {
    const int32_t volume = Volume + frame * Delta;
    return VoiceGains{SideGainOf(volume, LeftAttenuation), SideGainOf(volume, RightAttenuation)};
  }
};

// 8-bit data. `memory` is the 1 MiB address space followed by a copy of its
// first bytes (CardMemory::kMirrorBytes), so the byte after the last address
// is read without a wrap. Uses AVX2 where the host has it.
void AddEightBitStretch(const uint8_t* memory, const Stretch& stretch, const VoiceGains& gains,
                        int32_t* left, int32_t* right);

// 16-bit data, words counted inside their 256 KiB bank.
void AddSixteenBitStretch(const uint8_t* memory, const Stretch& stretch, const VoiceGains& gains,
                          int32_t* left, int32_t* right);

// The portable form of AddEightBitStretch, which the vector form must match.
void AddEightBitStretchScalar(const uint8_t* memory, const Stretch& stretch,
                              const VoiceGains& gains, int32_t* left, int32_t* right);

// The same with the gain of a ramp, frame by frame.
void AddEightBitRampStretch(const uint8_t* memory, const Stretch& stretch, const RampGains& ramp,
                            int32_t* left, int32_t* right);
void AddSixteenBitRampStretch(const uint8_t* memory, const Stretch& stretch, const RampGains& ramp,
                              int32_t* left, int32_t* right);
void AddEightBitRampStretchScalar(const uint8_t* memory, const Stretch& stretch,
                                  const RampGains& ramp, int32_t* left, int32_t* right);

// Each frame's sums plus the steady part, clipped to 16 bits (never wrapping)
// and interleaved left, right; the sums read are set back to zero. Uses AVX2
// where the host has it.
void ClipSums(int32_t* left, int32_t* right, int32_t steady_left, int32_t steady_right, int frames,
              int16_t* out);

}  // namespace gf1
