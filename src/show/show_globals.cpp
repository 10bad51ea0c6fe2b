#include <algorithm>

#include "driver/driver.h"
#include "show/show.h"
#include "show/show_storage.h"

void ZeroShowGlobals() {
  std::fill_n(PictureStorage, kPictureBlockSize, 0);
  std::fill_n(FullPaletteStorage, kFullPaletteSize, 0);
  std::fill_n(PhasePaletteStorage, kFullPaletteSize, 0);
  PictureBlock = MakeBlock(PictureStorage, kPictureBlockSize);
  FullPalette = MakeBlock(FullPaletteStorage, kFullPaletteSize);
  PhasePalette = MakeBlock(PhasePaletteStorage, kFullPaletteSize);
  FullImage = MemoryBlock{nullptr, 0};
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
