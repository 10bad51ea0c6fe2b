// The card driver: ports and registers, detection and reset, card memory,
// volume ramps and voice programming.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Ports, relative to CardBase.
constexpr uint16_t kMixControlPort = 0x000;
constexpr uint16_t kVoiceSelectPort = 0x102;
constexpr uint16_t kRegisterSelectPort = 0x103;
constexpr uint16_t kData16Port = 0x104;
constexpr uint16_t kData8Port = 0x105;
constexpr uint16_t kCardMemoryPort = 0x107;
constexpr uint16_t kSettlePort = 0x300;  // fixed, not relative

// The volume levels 0 to kHighestLevel, and the flags of RampVolume: wait
// for the ramp to end or not, run it at the slow rate or the fast one.
constexpr uint8_t kHighestLevel = 64;
constexpr uint8_t kNoWait = 0;
constexpr uint8_t kWait = 1;
constexpr uint8_t kFast = 0;
constexpr uint8_t kSlow = 1;

extern uint16_t CardBase;
extern const uint16_t VolumeTable[kHighestLevel + 1];

void SettleDelay();
uint8_t CardPeek(uint32_t address);
void CardPoke(uint32_t address, uint8_t value);
// CardPoke of count bytes of `block` from `offset` on, each plus `add`, to
// the addresses from `address` on, in that order.
void CardPokeBlock(uint32_t address, MemoryBlock block, uint32_t offset, uint32_t count,
                   uint8_t add);
bool ProbeCard();
void DetectCard();
void SetActiveVoices(uint8_t count);
void ResetCard();

void RampVolume(uint8_t voice, uint8_t level, uint8_t wait, uint8_t slow);
void StopVoice(uint8_t voice);

void SetPan(uint8_t voice, uint8_t pan);
void SetVoiceFrequency(uint8_t voice, uint16_t frequency_control);
void StartVoice(uint8_t voice, uint8_t mode, uint32_t start, uint32_t loop_start, uint32_t end);
void StartInstrumentVoice(uint8_t voice, uint8_t instrument, uint8_t sample_offset);
