// The parts of an S3M module file the module reader takes, by their offsets:
// what LoadModule reads, and what the hosts look at to say why the system
// refused a module. A plain header of the system's.
#pragma once

#include <cstdint>

constexpr uint16_t kHeaderSize = 96;
constexpr uint16_t kInstrumentHeaderSize = 80;
constexpr uint32_t kParagraph = 16;
constexpr uint32_t kTablesAt = 0x60;  // the order list follows the header directly

// Module header fields.
constexpr uint16_t kOrderCountAt = 0x20;
constexpr uint16_t kInstrumentCountAt = 0x22;
constexpr uint16_t kPatternCountAt = 0x24;
constexpr uint16_t kSignatureAt = 0x2C;  // "SCRM"
constexpr uint16_t kInitialSpeedAt = 0x31;
constexpr uint16_t kInitialTempoAt = 0x32;
constexpr uint16_t kChannelSettingsAt = 0x40;
constexpr uint8_t kChannelSettingCount = 32;
constexpr uint8_t kChannelInUseBelow = 16;  // a setting below this is a channel in use

// How many of the header's channel settings are channels in use.
constexpr uint8_t ChannelsInUse(const uint8_t* header) {
  uint8_t count = 0;
  for (uint8_t channel = 0; channel < kChannelSettingCount; ++channel)
    count += header[kChannelSettingsAt + channel] < kChannelInUseBelow ? 1 : 0;
  return count;
}

// Instrument header fields.
constexpr uint16_t kTypeAt = 0x00;
constexpr uint16_t kSampleParagraphAt = 0x0E;
constexpr uint16_t kLengthAt = 0x10;
constexpr uint16_t kLoopBeginAt = 0x14;
constexpr uint16_t kLoopEndAt = 0x18;
constexpr uint16_t kVolumeAt = 0x1C;
constexpr uint16_t kFlagsAt = 0x1F;
constexpr uint16_t kC2SpeedAt = 0x20;
constexpr uint16_t kCardAddressAt = 0x28;
constexpr uint8_t kFlagLoop = 0x01;        // in the flags: the sample loops
constexpr uint8_t kSampledInstrument = 1;  // the type of an instrument with a sample
