// Reading the packed rows of a pattern block.
#pragma once

#include <cstdint>

#include "module/module_format.h"  // the flags byte of a packed event
#include "platform/platform.h"

// Bytes taken by the event whose flags byte is given, the flags byte included.
inline uint32_t EventLength(uint8_t flags) {
  return 1 + ((flags & kEventNoteFollows) ? 2 : 0) + ((flags & kEventVolumeFollows) ? 1 : 0) +
         ((flags & kEventCommandFollows) ? 2 : 0);
}

// The block of the pattern being played.
MemoryBlock CurrentPatternBlock();

// Offset of the 0 byte that ends the row starting at `offset`. Reads past the
// block give 0, so a row always ends, at the latest at the block's end (a
// guard of ours, docs/system.md).
uint32_t RowEnd(MemoryBlock block, uint32_t offset);

// An offset as ReadOffset can hold it: never beyond the block's end, where
// every read gives 0 and so every row is empty (ours too).
uint16_t KeptOffset(MemoryBlock block, uint32_t offset);
