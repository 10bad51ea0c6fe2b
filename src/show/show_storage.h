// The static storage behind PictureBlock, FullPalette and PhasePalette;
// only ZeroShowGlobals touches it directly, everything else goes through
// the blocks.
#pragma once

#include <cstdint>

#include "show/show.h"

extern uint8_t PictureStorage[kPictureBlockSize];
extern uint8_t FullPaletteStorage[kFullPaletteSize];
extern uint8_t PhasePaletteStorage[kFullPaletteSize];
