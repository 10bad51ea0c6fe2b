#include "show/show.h"

namespace {
constexpr uint16_t kFeedback = 0x2D;
constexpr uint16_t kTopBit = 0x8000;
constexpr uint32_t kPixelSteps = 65536;
constexpr int kShiftsPerPixel = 16;

uint16_t StepRegister(uint16_t state) {
  const bool top = (state & kTopBit) != 0;
  state = static_cast<uint16_t>(state << 1);
  return top ? static_cast<uint16_t>(state ^ kFeedback) : state;
}
}  // namespace

// The image has no pixel at offsets 64,000 and up: there the colour is
// written instead (our choice), so both directions make the same 65,536 writes.
void Dissolve(MemoryBlock source, uint16_t use_image, uint8_t colour) {
  uint16_t state = 1;
  for (uint32_t step = 0; step < kPixelSteps; ++step) {
    for (int shift = 0; shift < kShiftsPerPixel; ++shift) state = StepRegister(state);
    const bool from_image = use_image != 0 && state < kFullImageSize;
    FrameBufferWrite(state, from_image ? BlockRead(source, state) : colour);
  }
}
