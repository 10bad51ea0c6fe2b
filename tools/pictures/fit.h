// Making a picture fit its slot: its shortest runs are merged into their
// neighbours, the shortest first, until it packs small enough.
#pragma once

#include <cstdint>

#include "pictures/bitmap.h"

namespace pictures {

struct FittedPicture {
  Bitmap Picture;
  uint32_t MergedUpTo = 0;     // runs of up to this many pixels were merged; 0: none
  uint32_t PixelsChanged = 0;  // pixels that took the other colour
  uint32_t PackedSize = 0;     // bytes packed, end byte included
};

// Merges every run of at most 1, then 2, ... pixels (each into the run before
// it) until the picture packs into `slot_size` bytes; a picture that fits
// already comes back as it is.
FittedPicture FitPicture(const Bitmap& picture, uint32_t slot_size);

}  // namespace pictures
