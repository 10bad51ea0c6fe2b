// Ports, register numbers and register bits of the GF1, as docs/hardware.md
// ("The GF1 sound card") documents them. Private to the card's emulation.
#pragma once

#include <cstdint>

namespace gf1 {

// Ports, relative to the card base.
constexpr uint16_t kMixControlPort = 0x000;  // write only
constexpr uint16_t kVoiceSelectPort = 0x102;
constexpr uint16_t kRegisterSelectPort = 0x103;
constexpr uint16_t kDataLowPort = 0x104;   // 16-bit data, or its low byte
constexpr uint16_t kDataHighPort = 0x105;  // 8-bit data, or the high byte
constexpr uint16_t kMemoryPort = 0x107;

// Writing the register select with this bit latches a read of the register.
constexpr uint8_t kReadRegister = 0x80;
constexpr uint8_t kRegisterNumberMask = 0x7F;
constexpr uint8_t kVoiceSelectMask = 0x1F;

// Voice registers.
constexpr uint8_t kVoiceControlReg = 0x00;
constexpr uint8_t kFrequencyReg = 0x01;
constexpr uint8_t kLoopStartHighReg = 0x02;
constexpr uint8_t kLoopStartLowReg = 0x03;
constexpr uint8_t kLoopEndHighReg = 0x04;
constexpr uint8_t kLoopEndLowReg = 0x05;
constexpr uint8_t kRampRateReg = 0x06;
constexpr uint8_t kRampStartReg = 0x07;
constexpr uint8_t kRampEndReg = 0x08;
constexpr uint8_t kVolumeReg = 0x09;
constexpr uint8_t kPositionHighReg = 0x0A;
constexpr uint8_t kPositionLowReg = 0x0B;
constexpr uint8_t kPanReg = 0x0C;
constexpr uint8_t kRampControlReg = 0x0D;
constexpr uint8_t kLastVoiceReg = kRampControlReg;

// Global registers.
constexpr uint8_t kActiveVoicesReg = 0x0E;
constexpr uint8_t kMemoryAddressLowReg = 0x43;
constexpr uint8_t kMemoryAddressHighReg = 0x44;
constexpr uint8_t kResetReg = 0x4C;

// Voice control (00h) and ramp control (0Dh) share their layout.
constexpr uint8_t kStopped = 0x01;  // status: set by the chip at the end
constexpr uint8_t kStop = 0x02;
constexpr uint8_t kHalted = kStopped | kStop;
constexpr uint8_t kWave16Bit = 0x04;  // voice control only
constexpr uint8_t kRollover = 0x04;   // ramp control only; acts on the wave
constexpr uint8_t kLoop = 0x08;
constexpr uint8_t kBidirectional = 0x10;
constexpr uint8_t kIrqEnable = 0x20;
constexpr uint8_t kDirectionDown = 0x40;
constexpr uint8_t kIrqPending = 0x80;

// Ramp rate (06h).
constexpr uint8_t kRampStepMask = 0x3F;
constexpr int kRampIntervalShift = 6;  // bits 7..6: 1, 8, 64 or 512 frames

// Active voices (0Eh).
constexpr uint8_t kActiveVoicesMask = 0x1F;
constexpr uint8_t kActiveVoicesReadBits = 0xE0;  // bits 7..5 read as 1
constexpr int kMinVoices = 14;
constexpr int kMaxVoices = 32;

// Reset (4Ch).
constexpr uint8_t kResetRun = 0x01;
constexpr uint8_t kResetDacEnable = 0x02;
constexpr uint8_t kResetIrqEnable = 0x04;
constexpr uint8_t kResetMask = kResetRun | kResetDacEnable | kResetIrqEnable;

// Mix control (base + 0).
constexpr uint8_t kMixLineInOff = 0x01;
constexpr uint8_t kMixLineOutOff = 0x02;
constexpr uint8_t kMixMicOn = 0x04;
constexpr uint8_t kMixPowerOn = 0x0B;

// Memory address high (44h): bits 19..16 of the address.
constexpr uint8_t kMemoryAddressHighMask = 0x0F;

// Voice addresses: 20 address bits and 9 fraction bits (20.9 fixed point).
constexpr int kFractionBits = 9;
constexpr uint32_t kPositionMask = (1u << 29) - 1;
constexpr uint16_t kAddressHighMask = 0x1FFF;
constexpr uint16_t kBoundLowMask = 0xFFE0;  // start and end keep fraction bits 8..5

// Volume (09h): a 12-bit volume in bits 15..4.
constexpr int kVolumeShift = 4;
constexpr uint16_t kVolumeMax = 0xFFF;
constexpr uint16_t kVolumeReadLowBits = 0x000F;  // read back as 1s
constexpr int kRampBoundShift = 4;               // 8-bit ramp bounds x 16

// Pan (0Ch).
constexpr uint8_t kPanMask = 0x0F;
constexpr uint8_t kPanPowerOn = 7;

// The chip's clock: 617,400 voice-frames per second.
constexpr int64_t kVoiceRate = 617400;

}  // namespace gf1
