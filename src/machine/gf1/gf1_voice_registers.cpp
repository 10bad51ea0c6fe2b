// Register writes and reads of one voice.
#include "machine/gf1/gf1_voice.h"

namespace gf1 {
namespace {

// Bits 15..13 of `high` are dropped, which keeps the address within 29 bits: 0x00011234 with high
// 0xE002 becomes 0x00021234.
uint32_t WithHigh(uint32_t address, uint16_t high) {
  return (address & 0xFFFFu) | (static_cast<uint32_t>(high & kAddressHighMask) << 16);
}
uint32_t WithLow(uint32_t address, uint16_t low) { return (address & ~0xFFFFu) | low; }

// Writing the IRQ-enable bit with the pending bit forces an IRQ; writing it
// without keeps what is pending; clearing IRQ enable clears the pending bit.
uint8_t ControlWrite(uint8_t old_value, uint8_t value) {
  uint8_t stored = value & static_cast<uint8_t>(~kIrqPending);
  // With 0xA0 stored, writing 0x20 leaves 0xA0, while writing 0x80 leaves 0x00 because the enable
  // bit is missing.
  if ((value & kIrqEnable) && ((value | old_value) & kIrqPending)) stored |= kIrqPending;
  return stored;
}

}  // namespace

// The new value replaces the old at once, so frames due under the old one must be mixed first;
// WriteRegister calls CatchUpVoice for that.
void Voice::Write(uint8_t reg, uint16_t value) {
  const auto byte = static_cast<uint8_t>(value);
  switch (reg) {
    case kVoiceControlReg:
      Control = ControlWrite(Control, byte);
      break;
    case kFrequencyReg:
      // StepWave shifts bit 0 out anyway; 0x0400 gives a step of 512, one whole sample per frame.
      Frequency = value & 0xFFFE;
      break;
    case kLoopStartHighReg:
      LoopStart = WithHigh(LoopStart, value);
      break;
    case kLoopStartLowReg:
      // Fraction bits 4..0 are cleared, so 0x1234 is stored as 0x1220.
      LoopStart = WithLow(LoopStart, value & kBoundLowMask);
      break;
    case kLoopEndHighReg:
      LoopEnd = WithHigh(LoopEnd, value);
      break;
    case kLoopEndLowReg:
      LoopEnd = WithLow(LoopEnd, value & kBoundLowMask);
      break;
    case kRampRateReg:
      RampRate = byte;
      break;
    case kRampStartReg:
      RampStart = byte;
      break;
    case kRampEndReg:
      RampEnd = byte;
      break;
    case kVolumeReg:
      // 0xABCD is kept as 0xABC and reads back as 0xABCF.
      Volume = value >> kVolumeShift;
      break;
    case kPositionHighReg:
      Position = WithHigh(Position, value);
      break;
    case kPositionLowReg:
      Position = WithLow(Position, value);
      break;
    case kPanReg:
      Pan = byte & kPanMask;
      break;
    case kRampControlReg:
      RampControl = ControlWrite(RampControl, byte);
      break;
    default:
      break;
  }
}

}  // namespace gf1
