// The card's registers as the driver uses them, and the select-then-data
// sequences every card operation is built from. Private to the card driver.
#pragma once

#include <cstdint>

constexpr uint8_t kVoiceControlRegister = 0x00;
constexpr uint8_t kFrequencyRegister = 0x01;
constexpr uint8_t kLoopStartHighRegister = 0x02;
constexpr uint8_t kLoopStartLowRegister = 0x03;
constexpr uint8_t kLoopEndHighRegister = 0x04;
constexpr uint8_t kLoopEndLowRegister = 0x05;
constexpr uint8_t kRampRateRegister = 0x06;
constexpr uint8_t kRampStartRegister = 0x07;
constexpr uint8_t kRampEndRegister = 0x08;
constexpr uint8_t kPositionHighRegister = 0x0A;
constexpr uint8_t kPositionLowRegister = 0x0B;
constexpr uint8_t kPanRegister = 0x0C;
constexpr uint8_t kRampControlRegister = 0x0D;
constexpr uint8_t kActiveVoicesRegister = 0x0E;
constexpr uint8_t kMemoryAddressLowRegister = 0x43;
constexpr uint8_t kMemoryAddressHighRegister = 0x44;
constexpr uint8_t kResetRegister = 0x4C;

// The reset register's value for a card that runs with its output on (the
// synthesizer, the DACs and the interrupts).
constexpr uint8_t kResetRunningWithOutput = 7;

// A register's number plus this selects it for reading.
constexpr uint8_t kReadRegister = 0x80;

// Voice control and ramp control bits.
constexpr uint8_t kStoppedBit = 0x01;
constexpr uint8_t kStopBit = 0x02;
constexpr uint8_t kLoopBit = 0x08;
constexpr uint8_t kWaveInterruptBit = 0x20;
constexpr uint8_t kDirectionDownBit = 0x40;

void SelectVoice(uint8_t voice);
void WriteRegister8(uint8_t reg, uint8_t value);
void WriteRegister16(uint8_t reg, uint16_t value);
uint8_t ReadRegister8(uint8_t reg);
