// Any bytes as picture data: the first and the last picture of the table in
// both colour phases, the input as a picture that runs into the block's end,
// the palette upload and the dissolve of the image.
#include <cstdlib>

#include "fuzz_support.h"
#include "show/show.h"

namespace {

constexpr int kDrawn = 0;
constexpr uint8_t kGraphicsMode = 0x13;

const uint8_t* input = nullptr;
uint32_t input_size = 0;

// The input repeated over the block, so every picture of the table starts
// inside its bytes; the same over the palette and the image.
void FillFromInput(MemoryBlock block) {
  for (uint32_t i = 0; i < block.Size; ++i) {
    BlockWrite(block, i, input_size == 0 ? 0 : input[i % input_size]);
  }
}

// The input once more, ending with the block's last byte: no end byte after it.
uint32_t PlaceAtBlockEnd() {
  const uint32_t size = input_size < kPictureBlockSize ? input_size : kPictureBlockSize;
  const uint32_t start = kPictureBlockSize - size;
  for (uint32_t i = 0; i < size; ++i) BlockWrite(PictureBlock, start + i, input[i]);
  return start;
}

void DrawEverything() {
  if (!HeapAllocate(kFullImageSize, &FullImage)) std::abort();
  FillFromInput(PictureBlock);
  FillFromInput(FullPalette);
  FillFromInput(FullImage);
  const uint32_t at_end = PlaceAtBlockEnd();
  SetVideoMode(kGraphicsMode);
  ColourPhase = 1;
  // Every picture fills the whole screen, which costs machine time and so
  // frames: a few drawings per input.
  SetColourPhase(true);
  DrawPicture(PictureOffsetTable[1]);
  SetColourPhase(false);
  DrawPicture(PictureOffsetTable[kPictureCount]);
  SetColourPhase(false);
  DrawPicture(at_end);
  DrawPicture(kPictureBlockSize - 1);  // the leading run's high byte lies outside
  DrawPicture(kPictureBlockSize);      // nothing of the picture inside the block
  UploadPalette(FullPalette, 0, 256);
  // The dissolve visits the same offsets whatever the data, and costs as much
  // as everything else together: one input in sixteen pays for it.
  if (input_size % 16 == 1) Dissolve(FullImage, 1, input[0]);
  ProcessExit(kDrawn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = data;
  input_size = static_cast<uint32_t>(size);
  const RunResult result = fuzz::RunBody(fuzz::FuzzConfig(), DrawEverything);
  input = nullptr;
  if (result.ExitCode != kDrawn) std::abort();
  return 0;
}
