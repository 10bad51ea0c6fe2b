// Register writes and reads of one voice.
#include "machine/gf1/gf1_voice.h"

namespace gf1 {
namespace {

uint32_t WithHigh(uint32_t address, uint16_t high) {
  return (address & 0xFFFFu) | (static_cast<uint32_t>(high & kAddressHighMask) << 16);
}
uint32_t WithLow(uint32_t address, uint16_t low) { return (address & ~0xFFFFu) | low; }
uint16_t HighOf(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
uint16_t LowOf(uint32_t address) { return static_cast<uint16_t>(address); }

// Writing the IRQ-enable bit with the pending bit forces an IRQ; writing it
// without keeps what is pending; clearing IRQ enable clears the pending bit.
uint8_t ControlWrite(uint8_t old_value, uint8_t value) {
  uint8_t stored = value & static_cast<uint8_t>(~kIrqPending);
  if ((value & kIrqEnable) && ((value | old_value) & kIrqPending)) stored |= kIrqPending;
  return stored;
}

}  // namespace

void Voice::Write(uint8_t reg, uint16_t value) {
  const auto byte = static_cast<uint8_t>(value);
  switch (reg) {
    case kVoiceControlReg:
      Control = ControlWrite(Control, byte);
      break;
    case kFrequencyReg:
      Frequency = value & 0xFFFE;
      break;
    case kLoopStartHighReg:
      LoopStart = WithHigh(LoopStart, value);
      break;
    case kLoopStartLowReg:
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

uint16_t Voice::Read(uint8_t reg) const {
  switch (reg) {
    case kVoiceControlReg:
      return Control;
    case kFrequencyReg:
      return Frequency;
    case kLoopStartHighReg:
      return HighOf(LoopStart);
    case kLoopStartLowReg:
      return LowOf(LoopStart);
    case kLoopEndHighReg:
      return HighOf(LoopEnd);
    case kLoopEndLowReg:
      return LowOf(LoopEnd);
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
      return HighOf(Position);
    case kPositionLowReg:
      return LowOf(Position);
    case kPanReg:
      return Pan;
    case kRampControlReg:
      return RampControl;
    default:
      return 0xFFFF;
  }
}

}  // namespace gf1
