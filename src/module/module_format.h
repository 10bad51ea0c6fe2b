// The S3M module file's layout, by offsets: what LoadModule reads, what the
// hosts look at to say why the system refused a module, and the rest of the
// fields the tools' writer fills in and their song reader reads. A plain
// header of the system's.
#pragma once

#include <cstdint>

constexpr uint16_t kHeaderSize = 96;
constexpr uint16_t kInstrumentHeaderSize = 80;
constexpr uint32_t kParagraph = 16;
constexpr uint32_t kTablesAt = 0x60;  // the order list follows the header directly

// Module header fields.
constexpr uint16_t kTitleAt = 0x00;
constexpr uint16_t kTitleSize = 28;
constexpr uint16_t kEofMarkAt = 0x1C;
constexpr uint16_t kFileTypeAt = 0x1D;
constexpr uint16_t kOrderCountAt = 0x20;
constexpr uint16_t kInstrumentCountAt = 0x22;
constexpr uint16_t kPatternCountAt = 0x24;
constexpr uint16_t kTrackerVersionAt = 0x28;
constexpr uint16_t kSampleFormatAt = 0x2A;
constexpr uint16_t kSignatureAt = 0x2C;
constexpr uint8_t kSignature[4] = {'S', 'C', 'R', 'M'};
constexpr uint16_t kGlobalVolumeAt = 0x30;
constexpr uint16_t kInitialSpeedAt = 0x31;
constexpr uint16_t kInitialTempoAt = 0x32;
constexpr uint16_t kMasterVolumeAt = 0x33;
constexpr uint16_t kChannelSettingsAt = 0x40;
constexpr uint8_t kChannelSettingCount = 32;
constexpr uint8_t kChannelInUseBelow = 16;  // a setting below this is a channel in use
constexpr uint8_t kEofMark = 0x1A;
constexpr uint8_t kModuleFileType = 16;
constexpr uint16_t kUnsignedSamples = 2;  // the sample format

constexpr bool ChannelInUse(uint8_t setting) { return setting < kChannelInUseBelow; }

// How many of the header's channel settings are channels in use.
constexpr uint8_t ChannelsInUse(const uint8_t* header) {
  uint8_t count = 0;
  for (uint8_t channel = 0; channel < kChannelSettingCount; ++channel)
    count += ChannelInUse(header[kChannelSettingsAt + channel]) ? 1 : 0;
  return count;
}

// Instrument header fields.
constexpr uint16_t kTypeAt = 0x00;
constexpr uint16_t kFileNameAt = 0x01;
constexpr uint16_t kFileNameSize = 12;
constexpr uint16_t kSampleParagraphHighAt = 0x0D;  // the reader takes the low word only
constexpr uint16_t kSampleParagraphAt = 0x0E;
constexpr uint16_t kLengthAt = 0x10;
constexpr uint16_t kLoopBeginAt = 0x14;
constexpr uint16_t kLoopEndAt = 0x18;
constexpr uint16_t kVolumeAt = 0x1C;
constexpr uint16_t kFlagsAt = 0x1F;
constexpr uint16_t kC2SpeedAt = 0x20;
constexpr uint16_t kCardAddressAt = 0x28;
constexpr uint16_t kSampleNameAt = 0x30;
constexpr uint16_t kSampleNameSize = 28;
constexpr uint16_t kSampleSignatureAt = 0x4C;
constexpr uint8_t kSampleSignature[4] = {'S', 'C', 'R', 'S'};
constexpr uint8_t kFlagLoop = 0x01;        // in the flags: the sample loops
constexpr uint8_t kSampledInstrument = 1;  // the type of an instrument with a sample

// A packed pattern event starts with a byte of flags: the channel, and
// which of the note and instrument, the volume, and the command and its
// parameter follow.
constexpr uint8_t kEventChannelMask = 0x1F;
constexpr uint8_t kEventNoteFollows = 0x20;
constexpr uint8_t kEventVolumeFollows = 0x40;
constexpr uint8_t kEventCommandFollows = 0x80;
