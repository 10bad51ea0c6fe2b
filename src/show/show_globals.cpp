#include <algorithm>

#include "driver/driver.h"
#include "show/show.h"
#include "show/show_storage.h"

void ZeroShowGlobals() {
  PictureBlock = MakeBlock(PictureStorage, kPictureBlockSize);
  FullPalette = MakeBlock(FullPaletteStorage, kFullPaletteSize);
  PhasePalette = MakeBlock(PhasePaletteStorage, kFullPaletteSize);
  BlockFill(PictureBlock, 0, kPictureBlockSize, 0);
  BlockFill(FullPalette, 0, kFullPaletteSize, 0);
  BlockFill(PhasePalette, 0, kFullPaletteSize, 0);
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
