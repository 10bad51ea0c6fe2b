// Any bytes as picture data: every one of the 37 pictures in both colour
// phases, pictures that start near the block's end, the palette upload and
// the dissolve of the image.
#include <cstdlib>

#include "fuzz_support.h"
#include "show/show.h"

namespace {

constexpr int kDrawn = 0;
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint32_t kNearEnd[] = {kPictureBlockSize - 3, kPictureBlockSize - 2,
                                 kPictureBlockSize - 1, kPictureBlockSize};

const uint8_t* input = nullptr;
size_t input_size = 0;

// The input repeated over the block, so every picture and the block's end
// see its bytes, then again over the palette and the image.
void FillFromInput(MemoryBlock block) {
  for (uint32_t i = 0; i < block.Size; ++i) {
    BlockWrite(block, i, input_size == 0 ? 0 : input[i % input_size]);
  }
}

void DrawEverything() {
  if (!HeapAllocate(kFullImageSize, &FullImage)) std::abort();
  FillFromInput(PictureBlock);
  FillFromInput(FullPalette);
  FillFromInput(FullImage);
  SetVideoMode(kGraphicsMode);
  ColourPhase = 1;
  for (uint8_t p = 1; p <= kPictureCount; ++p) {
    // One palette load: each waits for a retrace, which costs a frame.
    SetColourPhase(p == 1);
    DrawPicture(PictureOffsetTable[p]);
  }
  for (uint32_t offset : kNearEnd) DrawPicture(offset);
  UploadPalette(FullPalette, 0, 256);
  // The dissolve visits the same offsets whatever the data, and costs as much
  // as everything else together: one input in sixteen pays for it.
  if (input_size % 16 == 1) Dissolve(FullImage, 1, input[0]);
  ProcessExit(kDrawn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = data;
  input_size = size;
  const RunResult result = fuzz::RunBody(fuzz::FuzzConfig(), DrawEverything);
  input = nullptr;
  if (result.ExitCode != kDrawn) std::abort();
  return 0;
}
