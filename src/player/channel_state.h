// The player's record of its channels, one entry a channel. The card driver
// keeps each voice's volume level in it too (RampVolume).
#pragma once

#include <cstdint>

constexpr int kChannels = 16;

struct ChannelStateRecord {
  uint8_t Note[kChannels];
  uint8_t VolumeLevel[kChannels];
  uint8_t Instrument[kChannels];
  uint8_t EffectCode[kChannels];
  uint8_t EffectParam[kChannels];
  uint8_t DelayedVolume[kChannels];
  int32_t PitchOffset[kChannels];
};

extern ChannelStateRecord ChannelState;
