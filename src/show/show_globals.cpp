#include <algorithm>
#include <cstring>

#include "driver/driver.h"
#include "show/show.h"
#include "show/show_storage.h"

void ZeroShowGlobals() {
  std::memset(PictureStorage, 0, kPictureBlockSize);
  std::memset(FullPaletteStorage, 0, kFullPaletteSize);
  std::memset(PhasePaletteStorage, 0, kFullPaletteSize);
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
