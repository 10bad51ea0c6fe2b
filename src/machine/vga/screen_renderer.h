// Turns video memory into the pixels a host shows: mode 13h through the DAC,
// and the 80x25 text screen drawn with the font in 9x16 cells.
#pragma once

#include <cstdint>

#include "machine/vga/dac.h"
#include "machine/vga/text_font.h"

namespace screen {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr uint32_t kVisibleBytes = kGraphicsWidth * kGraphicsHeight;  // 64,000
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextWidth = kTextColumns * kCellWidth;  // 720
constexpr int kTextHeight = kTextRows * kCellHeight;   // 400
constexpr uint16_t kBlankCell = 0x0720;                // space, light grey on black

// Mode 13h: one pixel per byte of the first 64,000, each index ANDed with the
// pixel mask (3C6h) before the DAC looks it up.
void RenderGraphics(const uint8_t* memory, const Dac& dac, uint8_t pixel_mask, uint32_t* out);
// The colour each of the 256 indices shows in mode 13h.
void GraphicsColours(const Dac& dac, uint8_t pixel_mask, uint32_t* colours);

// Text: cells hold the character in the low byte, the attribute in the high
// byte. Without a font every cell shows only its background.
void RenderText(const uint16_t* cells, const TextFont* font, const Dac& dac, uint32_t* out);

}  // namespace screen
