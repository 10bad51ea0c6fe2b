#include <algorithm>

#include "show/display.h"
#include "show/show.h"
#include "show/show_storage.h"

namespace {
constexpr uint8_t kForegroundRunBit = 0x80;
constexpr uint8_t kEndOfPicture = 0x00;
constexpr uint32_t kLeadingRunBytes = 2;
}  // namespace

uint8_t PictureStorage[kPictureBlockSize];
uint8_t FullPaletteStorage[kFullPaletteSize];

MemoryBlock PictureBlock;
MemoryBlock FullPalette;
MemoryBlock FullImage;

extern const uint16_t PictureOffsetTable[kPictureCount + 1] = {
    0,  // no picture 0
    0,     613,   1226,  1419,  2250,  2986,  4230,  5175,  6431,  7773,  9704,  12306, 14464,
    16016, 17291, 18709, 19340, 19889, 20612, 22500, 23792, 25429, 26102, 26617, 27353, 28088,
    28864, 29667, 29971, 30280, 30930, 31518, 32090, 33176, 35348, 38592, 41558,
};

namespace {

// One run from `*position`, cut at the end of the screen.
void FillRun(uint32_t* position, uint32_t count, uint8_t colour) {
  const uint32_t length = std::min(count, kScreenPixels - *position);
  if (length > 0) FrameBufferFill(*position, length, colour);
  *position += length;
}

}  // namespace

// Decoding stops at pixel 63,999 and at the end of PictureBlock, so a
// malformed picture can neither overrun the screen nor read past the block.
void DrawPicture(uint32_t offset) {
  uint32_t position = 0;
  FillRun(&position, BlockReadWord(PictureBlock, offset), BackgroundColour);
  for (uint32_t at = offset + kLeadingRunBytes; at < PictureBlock.Size && position < kScreenPixels;
       ++at) {
    const uint8_t run = BlockRead(PictureBlock, at);
    if (run & kForegroundRunBit) {
      FillRun(&position, run - kForegroundRunBit, ForegroundColour);
    } else if (run == kEndOfPicture) {
      break;
    } else {
      FillRun(&position, run, BackgroundColour);
    }
  }
  FillRun(&position, kScreenPixels, BackgroundColour);
}
