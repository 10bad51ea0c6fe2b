// Decoding one packed row: each event's note, instrument, volume and command,
// applied in the order the row stores them.
#include <algorithm>

#include "module/song_data.h"
#include "player/commands.h"
#include "player/pattern.h"
#include "player/player.h"

MemoryBlock CurrentPatternBlock() { return SongData.PatternBlocks[PlayerPosition.Pattern]; }

uint32_t RowEnd(MemoryBlock block, uint32_t offset) {
  for (uint8_t flags; (flags = BlockRead(block, offset)) != 0;) offset += EventLength(flags);
  return offset;
}

uint16_t KeptOffset(MemoryBlock block, uint32_t offset) {
  return static_cast<uint16_t>(std::min<uint32_t>({offset, block.Size, UINT16_MAX}));
}

namespace {

void DecodeEvent(MemoryBlock block, uint32_t offset, uint8_t flags) {
  const uint8_t channel = flags & kEventChannelMask;
  // Channels 16 to 31 have no state and no voice: their events are passed over whole.
  if (channel >= kChannels) return;
  uint8_t note = kNoNote;
  EventVolume = kNoVolume;
  PlayerPosition.SampleOffset = 0;
  uint32_t at = offset + 1;
  if (flags & kEventNoteFollows) {
    note = BlockRead(block, at);
    uint8_t instrument = BlockRead(block, at + 1);
    if (instrument == 0) instrument = ChannelState.Instrument[channel];
    ChannelState.Instrument[channel] = instrument;
    // Our choice: numbers above 99 read as an all-zero record, default volume 0, never played.
    if (!(flags & kEventVolumeFollows)) EventVolume = InstrumentAt(instrument).Volume;
    at += 2;
  }
  if (flags & kEventVolumeFollows) EventVolume = BlockRead(block, at++);
  if (flags & kEventCommandFollows) {
    ApplyCommand(channel, BlockRead(block, at), BlockRead(block, at + 1), note);
  }
  TriggerNote(channel, note, EventVolume);
}

}  // namespace

void DecodeRow() {
  const MemoryBlock block = CurrentPatternBlock();
  uint32_t offset = PlayerPosition.ReadOffset;
  for (uint8_t flags; (flags = BlockRead(block, offset)) != 0; offset += EventLength(flags)) {
    DecodeEvent(block, offset, flags);
  }
  PlayerPosition.ReadOffset = KeptOffset(block, offset);
}
