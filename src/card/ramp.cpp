// Volume changes through the card's own ramps, and stopping a voice.
#include "card/card.h"
#include "card/registers.h"
#include "platform/platform.h"
#include "player/channel_state.h"

// The ramp bound for each level is the high byte; the low bytes are unused.
extern const uint16_t VolumeTable[kHighestLevel + 1] = {
    0x0400, 0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280,  // 0-7
    0xB4A0, 0xB700, 0xB930, 0xBB50, 0xBD90, 0xBFB0, 0xC0D0, 0xC1E0,  // 8-15
    0xC300, 0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0, 0xC9E0,  // 16-23
    0xCAF0, 0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0,  // 24-31
    0xD150, 0xD1A0, 0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480,  // 32-39
    0xD4E0, 0xD550, 0xD5C0, 0xD630, 0xD6A0, 0xD720, 0xD790, 0xD810,  // 40-47
    0xD890, 0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0,  // 48-55
    0xDBF0, 0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30,  // 56-63
    0xDF80,                                                          // 64
};

namespace {

constexpr uint8_t kVoices = 16;
constexpr uint8_t kFastRate = 63;
constexpr uint8_t kSlowRate = 31;
constexpr uint8_t kRampHalt = kStoppedBit | kStopBit;
constexpr uint8_t kRampUp = 0;
constexpr uint8_t kRampDown = kDirectionDownBit;
// The longest ramp the driver starts runs about 130 card frames, a few
// milliseconds; a voice the card does not service (beyond its active voices)
// never stops, and the wait gives up after this many polls instead of
// hanging: a guard of ours (docs/system.md).
constexpr uint16_t kMaxPolls = 16384;

uint8_t Bound(uint8_t level) {
  return static_cast<uint8_t>(VolumeTable[level <= kHighestLevel ? level : kHighestLevel] >> 8);
}

void StartRamp(uint8_t low, uint8_t high, uint8_t rate, uint8_t control) {
  WriteRegister8(kRampStartRegister, low);
  WriteRegister8(kRampEndRegister, high);
  WriteRegister8(kRampRateRegister, rate);
  WriteRegister8(kRampControlRegister, control);
  SettleDelay();
  WriteRegister8(kRampControlRegister, control);
}

void WaitForRampStop(uint8_t voice) {
  const PortPoll poll{static_cast<uint16_t>(CardBase + kVoiceSelectPort),
                      voice,
                      2,
                      static_cast<uint16_t>(CardBase + kRegisterSelectPort),
                      static_cast<uint8_t>(kRampControlRegister | kReadRegister),
                      static_cast<uint16_t>(CardBase + kData8Port),
                      kStoppedBit};
  PollPortUntilSet(&poll, kMaxPolls);
}

}  // namespace

void RampVolume(uint8_t voice, uint8_t level, uint8_t wait, uint8_t slow) {
  if (voice >= kVoices) return;                      // our choice: no level is kept, ignored
  if (level > kHighestLevel) level = kHighestLevel;  // our choice: a malformed volume plays loudest
  const uint8_t rate = slow ? kSlowRate : kFastRate;
  const uint8_t current = ChannelState.VolumeLevel[voice];
  SelectVoice(voice);
  if (current > level) {
    WriteRegister8(kRampControlRegister, kRampHalt);
    StartRamp(Bound(level), Bound(current), rate, kRampDown);
  } else {
    StartRamp(Bound(current), Bound(level), rate, kRampUp);
  }
  if (wait) WaitForRampStop(voice);
  ChannelState.VolumeLevel[voice] = level;
}

void StopVoice(uint8_t voice) {
  if (voice >= kVoices) return;  // our choice: outside the driver's voices, ignored
  SelectVoice(voice);
  const uint8_t control = ReadRegister8(kVoiceControlRegister);
  const uint8_t stopped =
      static_cast<uint8_t>((control & ~kWaveInterruptBit) | kStoppedBit | kStopBit);
  WriteRegister8(kVoiceControlRegister, stopped);
  SettleDelay();
  WriteRegister8(kVoiceControlRegister, stopped);
}
