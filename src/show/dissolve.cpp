#include "show/dissolve_register.h"
#include "show/show.h"

namespace {
constexpr uint32_t kPixelSteps = 65536;
}  // namespace

// The image has no pixel at offsets 64,000 and up: there the colour is
// written instead (our choice), so both directions make the same 65,536 writes.
void Dissolve(MemoryBlock source, uint16_t use_image, uint8_t colour) {
  uint16_t state = 1;
  for (uint32_t step = 0; step < kPixelSteps; ++step) {
    state = StepDissolveRegister16(state);
    const bool from_image = use_image != 0 && state < kFullImageSize;
    FrameBufferWrite(state, from_image ? BlockRead(source, state) : colour);
  }
}
