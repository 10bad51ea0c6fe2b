// Stand-ins for what has not been built yet. Delete each one as its real
// definition lands elsewhere in this folder; delete the file when empty.
#include "show/show.h"
#include "driver/driver.h"

void SetVideoMode(uint8_t mode) { BiosSetVideoMode(mode); }
MemoryBlock PictureBlock;
MemoryBlock FullPalette;
MemoryBlock FullImage;
extern const uint16_t PictureOffsetTable[kPictureCount + 1] = {};
void DrawPicture(uint32_t) {}
int16_t ColourPhase;
uint8_t BackgroundColour;
uint8_t ForegroundColour;
uint8_t FlashColour[3];
MemoryBlock PhasePalette;
void SetColourPhase(bool) {}
void UploadPalette(MemoryBlock, uint16_t, uint16_t) {}
void WaitRetrace() {}
void Dissolve(MemoryBlock, uint16_t, uint8_t) {}
uint16_t CurrentPicture;
bool RedrawFlag;
uint16_t LastOrder;
uint16_t LastRow;
uint8_t SequenceCounter;
uint32_t RandomSeed;
extern const uint8_t StepPictureTable[8] = {};
uint16_t NextRandom(uint16_t) { return 0; }
void ShowScript() {}
void ZeroShowGlobals() {}
