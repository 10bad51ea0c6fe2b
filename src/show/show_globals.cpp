/*
 * Defines the variables that the show's code shares and puts them back to zero between uses. The
 * three statically backed blocks get their view of the arrays only in ZeroShowGlobals, so it has
 * to run before code reads pictures or palettes through them.
 */
#include <algorithm>

#include "driver/zeroing.h"
#include "show/show.h"
#include "show/show_storage.h"

// Every global of the show, and their reset to the program-start value.
uint8_t PictureStorage[kPictureBlockSize];
uint8_t FullPaletteStorage[kFullPaletteSize];
uint8_t PhasePaletteStorage[kFullPaletteSize];
MemoryBlock PictureBlock;
MemoryBlock FullPalette;
MemoryBlock FullImage;
MemoryBlock PhasePalette;
int16_t ColourPhase;
uint8_t BackgroundColour;
uint8_t ForegroundColour;
uint8_t FlashColour[3];
uint16_t CurrentPicture;
bool RedrawFlag;
uint16_t LastOrder;
uint16_t LastRow;
uint8_t SequenceCounter;
uint32_t RandomSeed;

void ZeroShowGlobals() {
  PictureBlock = MakeBlock(PictureStorage, kPictureBlockSize);
  FullPalette = MakeBlock(FullPaletteStorage, kFullPaletteSize);
  PhasePalette = MakeBlock(PhasePaletteStorage, kFullPaletteSize);
  // The fills go through the blocks, so they must follow the MakeBlock calls above.
  BlockFill(PictureBlock, 0, kPictureBlockSize, 0);
  BlockFill(FullPalette, 0, kFullPaletteSize, 0);
  BlockFill(PhasePalette, 0, kFullPaletteSize, 0);
  // No static array stands behind this one, so a reset after the driver has taken its heap block
  // would lose the view of it.
  FullImage = MemoryBlock{};
  ColourPhase = 0;
  BackgroundColour = 0;
  ForegroundColour = 0;
  std::fill_n(FlashColour, 3, 0);
  CurrentPicture = 0;
  RedrawFlag = false;
  LastOrder = 0;
  LastRow = 0;
  SequenceCounter = 0;
  RandomSeed = 0;
}
