#include "machine/vga/screen_renderer.h"

#include <array>

#include "machine/vga/bios_palettes.h"

namespace screen {
namespace {

// Box-drawing characters, whose eighth column is carried into the ninth so
// lines join across cells (line graphics enabled, as the BIOS sets mode 03h).
constexpr uint8_t kLineGraphicsFirst = 0xC0;
constexpr uint8_t kLineGraphicsLast = 0xDF;
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundShift = 4;
// Bit 7 is blink, shown steady: the character always visible, background from bits 4..6.
constexpr uint8_t kBackgroundBits = 0x07;
constexpr uint8_t kLeftmostPixel = 0x80;  // font rows: bit 7 is the first column
constexpr uint8_t kEighthPixel = 0x01;

void RenderCell(uint8_t character, uint8_t attribute, const TextFont* font, const Dac& dac,
                uint32_t* origin) {
  const uint32_t foreground = dac.Colour(kTextColourDacEntry[attribute & kForegroundBits]);
  const uint32_t background =
      dac.Colour(kTextColourDacEntry[(attribute >> kBackgroundShift) & kBackgroundBits]);
  const bool line_graphics = character >= kLineGraphicsFirst && character <= kLineGraphicsLast;
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = font != nullptr ? font->Row(character, y) : 0;
    uint32_t* out = origin + y * kTextWidth;
    for (int x = 0; x < 8; ++x) out[x] = (bits & (kLeftmostPixel >> x)) ? foreground : background;
    out[8] = line_graphics && (bits & kEighthPixel) ? foreground : background;
  }
}

}  // namespace

void GraphicsColours(const Dac& dac, uint8_t pixel_mask, uint32_t* colours) {
  for (int index = 0; index < Dac::kEntries; ++index)
    colours[index] = dac.Colour(static_cast<uint8_t>(index & pixel_mask));
}

void RenderGraphics(const uint8_t* memory, const Dac& dac, uint8_t pixel_mask, uint32_t* out) {
  std::array<uint32_t, Dac::kEntries> colours;
  GraphicsColours(dac, pixel_mask, colours.data());
  for (uint32_t i = 0; i < kVisibleBytes; ++i) out[i] = colours[memory[i]];
}

void RenderText(const uint16_t* cells, const TextFont* font, const Dac& dac, uint32_t* out) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const uint16_t cell = cells[row * kTextColumns + column];
      uint32_t* origin = out + row * kCellHeight * kTextWidth + column * kCellWidth;
      RenderCell(static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8), font, dac, origin);
    }
  }
}

}  // namespace screen
