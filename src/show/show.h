// The show: display access, pictures, palette phases, the dissolve and the
// script that ties them to the song.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "show/picture_format.h"

// Display interface.
void SetVideoMode(uint8_t mode);

// Pictures. PictureBlock and FullPalette are views of static storage;
// FullImage is the heap block the driver takes first.
extern MemoryBlock PictureBlock;
extern MemoryBlock FullPalette;
extern MemoryBlock FullImage;
void DrawPicture(uint32_t offset);  // offset of the picture in PictureBlock

// Palette phases.
extern int16_t ColourPhase;
extern uint8_t BackgroundColour;
extern uint8_t ForegroundColour;
extern uint8_t FlashColour[3];
extern MemoryBlock PhasePalette;  // 256 entries of red, green, blue
void SetColourPhase(bool load);
void UploadPalette(MemoryBlock table, uint16_t first, uint16_t count);
void WaitRetrace();

// Dissolve.
void Dissolve(MemoryBlock source, uint16_t use_image, uint8_t colour);

// Show script.
extern uint16_t CurrentPicture;
extern bool RedrawFlag;
extern uint16_t LastOrder;
extern uint16_t LastRow;
extern uint8_t SequenceCounter;
extern uint32_t RandomSeed;
extern const uint8_t StepPictureTable[8];
uint16_t NextRandom(uint16_t n);
void ShowScript();
