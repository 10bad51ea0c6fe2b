// One of the GF1's 32 voices: its registers, the wave it steps through and
// its volume ramp (docs/hardware.md, "The GF1 sound card": voice addresses,
// frequency control, voice control, volume ramps, pan).
#pragma once

#include <cstdint>

#include "machine/gf1/gf1_registers.h"

namespace gf1 {

struct Voice {
  // Power-on state: stopped, ramp stopped, silent, centre-left pan.
  uint8_t Control = kHalted;
  uint16_t Frequency = 0;  // bit 0 is not stored
  uint32_t LoopStart = 0;  // 20.9 fixed point, fraction bits 4..0 zero
  uint32_t LoopEnd = 0;
  uint32_t Position = 0;  // 20.9 fixed point
  uint8_t RampRate = 0;
  uint8_t RampStart = 0;
  uint8_t RampEnd = 0;
  uint8_t RampControl = kHalted;
  uint16_t Volume = 0;  // 12 bits
  uint8_t Pan = kPanPowerOn;

  static bool IsSixteenBit(uint8_t reg);
  void Write(uint8_t reg, uint16_t value);
  uint16_t Read(uint8_t reg) const;

  bool WaveRunning() const { return (Control & kHalted) == 0; }
  bool RampRunning() const { return (RampControl & kHalted) == 0; }
  // Frames between two ramp updates, less one (0, 7, 63 or 511).
  uint32_t RampIntervalMask() const;

  // One frame of the wave: moves the position, loops or stops at the bounds.
  void StepWave();
  // One update of the ramp.
  void StepRamp();
};

// Inline: each register access and each ramp step asks.
inline bool Voice::IsSixteenBit(uint8_t reg) {
  switch (reg) {
    case kFrequencyReg:
    case kLoopStartHighReg:
    case kLoopStartLowReg:
    case kLoopEndHighReg:
    case kLoopEndLowReg:
    case kVolumeReg:
    case kPositionHighReg:
    case kPositionLowReg:
      return true;
    default:
      return false;
  }
}

namespace voice_registers {
inline uint16_t HighHalf(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
inline uint16_t LowHalf(uint32_t address) { return static_cast<uint16_t>(address); }
}  // namespace voice_registers

// Inline: a polling loop reads a register on every pass.
inline uint16_t Voice::Read(uint8_t reg) const {
  using voice_registers::HighHalf;
  using voice_registers::LowHalf;
  switch (reg) {
    case kVoiceControlReg:
      return Control;
    case kFrequencyReg:
      return Frequency;
    case kLoopStartHighReg:
      return HighHalf(LoopStart);
    case kLoopStartLowReg:
      return LowHalf(LoopStart);
    case kLoopEndHighReg:
      return HighHalf(LoopEnd);
    case kLoopEndLowReg:
      return LowHalf(LoopEnd);
    case kRampRateReg:
      return RampRate;
    case kRampStartReg:
      return RampStart;
    case kRampEndReg:
      return RampEnd;
    // The chip returns its four unused volume bits as 1s.
    case kVolumeReg:
      return static_cast<uint16_t>(Volume << kVolumeShift) | kVolumeReadLowBits;
    case kPositionHighReg:
      return HighHalf(Position);
    case kPositionLowReg:
      return LowHalf(Position);
    case kPanReg:
      return Pan;
    case kRampControlReg:
      return RampControl;
    default:
      return 0xFFFF;
  }
}

inline uint32_t Voice::RampIntervalMask() const {
  // 1, 8, 64 or 512 frames: 8 to the power of the interval bits.
  return (1u << (3 * (RampRate >> kRampIntervalShift))) - 1;
}

}  // namespace gf1
