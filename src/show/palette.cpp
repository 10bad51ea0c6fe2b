/*
 * Switches drawing between colour pairs 0/1 and 2/3, and copies palettes to the DAC. The first
 * pair is the flash colour on black, the second black on the flash colour. Redrawing after a
 * switch therefore inverts the picture without a palette upload.
 */
#include "show/display.h"
#include "show/show.h"

namespace {
constexpr uint16_t kPhaseEntriesLoaded = 6;  // 0..3 and two black ones after them

void SetPhaseEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  BlockWrite(PhasePalette, entry * 3u, red);
  BlockWrite(PhasePalette, entry * 3u + 1, green);
  BlockWrite(PhasePalette, entry * 3u + 2, blue);
}
}  // namespace

void SetColourPhase(bool load) {
  if (ColourPhase == 1) {
    BackgroundColour = 0;
    ForegroundColour = 1;
  } else {
    BackgroundColour = 2;
    ForegroundColour = 3;
  }
  ColourPhase = static_cast<int16_t>(-ColourPhase);
  if (!load) return;
  SetPhaseEntry(0, 0, 0, 0);
  SetPhaseEntry(1, FlashColour[0], FlashColour[1], FlashColour[2]);
  SetPhaseEntry(2, FlashColour[0], FlashColour[1], FlashColour[2]);
  SetPhaseEntry(3, 0, 0, 0);
  UploadPalette(PhasePalette, 0, kPhaseEntriesLoaded);
}

// One retrace check, then every byte without further waits.
void UploadPalette(MemoryBlock table, uint16_t first, uint16_t count) {
  WaitRetrace();
  // The DAC steps to the next entry by itself after three data bytes, so the index is written only
  // once.
  PortWrite8(kDacWriteIndexPort, static_cast<uint8_t>(first));
  const uint32_t start = first * 3u;
  for (uint32_t i = 0; i < count * 3u; ++i) PortWrite8(kDacDataPort, BlockRead(table, start + i));
}
