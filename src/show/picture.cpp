#include <algorithm>

#include "show/display.h"
#include "show/show.h"

namespace {

// One run from `*position`, cut at the end of the screen.
void FillRun(uint32_t* position, uint32_t count, uint8_t colour) {
  const uint32_t length = std::min(count, kScreenPixels - *position);
  if (length > 0) FrameBufferFill(*position, length, colour);
  *position += length;
}

}  // namespace

// Decoding stops at pixel 63,999 and at the end of PictureBlock, so a
// malformed picture can neither overrun the screen nor read past the block:
// a guard of ours (docs/system.md).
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
