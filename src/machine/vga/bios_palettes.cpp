#include "machine/vga/bios_palettes.h"

namespace {

constexpr uint8_t kCgaLow = 0x15;
constexpr uint8_t kCgaHigh = 0x2A;

void SetEntry(DacTable& table, int index, uint8_t red, uint8_t green, uint8_t blue) {
  table[index * 3] = red;
  table[index * 3 + 1] = green;
  table[index * 3 + 2] = blue;
}

void AddCgaColours(DacTable& table) {
  for (int colour = 0; colour < 16; ++colour) {
    const uint8_t bright = colour & 8 ? kCgaLow : 0;
    auto level = [&](int bit) {
      return static_cast<uint8_t>((colour & bit ? kCgaHigh : 0) + bright);
    };
    SetEntry(table, colour, level(4), level(2), level(1));
  }
  SetEntry(table, 6, kCgaHigh, kCgaLow, 0);  // brown, not dark yellow
}

void AddGreys(DacTable& table) {
  constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) SetEntry(table, 16 + i, kGreys[i], kGreys[i], kGreys[i]);
}

// One group of 24 hues around the colour circle, from blue through magenta,
// red, yellow, green and cyan, using five levels from weakest to strongest.
void AddHueGroup(DacTable& table, int first, const uint8_t (&level)[5]) {
  for (int hue = 0; hue < 24; ++hue) {
    const int sector = hue / 4;
    const int step = hue % 4;
    // Levels of the rising and the falling channel within a sector.
    const uint8_t rising = level[step];
    const uint8_t falling = level[4 - step];
    const uint8_t low = level[0];
    const uint8_t high = level[4];
    uint8_t red = 0, green = 0, blue = 0;
    switch (sector) {
      case 0:
        red = rising, green = low, blue = high;
        break;  // blue to magenta
      case 1:
        red = high, green = low, blue = falling;
        break;  // magenta to red
      case 2:
        red = high, green = rising, blue = low;
        break;  // red to yellow
      case 3:
        red = falling, green = high, blue = low;
        break;  // yellow to green
      case 4:
        red = low, green = high, blue = rising;
        break;  // green to cyan
      default:
        red = low, green = falling, blue = high;
        break;  // cyan to blue
    }
    SetEntry(table, first + hue, red, green, blue);
  }
}

DacTable MakeDefaultVgaPalette() {
  constexpr uint8_t kGroups[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  DacTable table{};
  AddCgaColours(table);
  AddGreys(table);
  for (int group = 0; group < 9; ++group) AddHueGroup(table, 32 + group * 24, kGroups[group]);
  return table;
}

// EGA colour bits: 0..2 blue, green, red at two thirds, 3..5 the same at one third.
DacTable MakeTextModePalette() {
  DacTable table{};
  for (int colour = 0; colour < 64; ++colour) {
    auto level = [&](int primary_bit) {
      return static_cast<uint8_t>((colour & (1 << primary_bit) ? kCgaHigh : 0) +
                                  (colour & (8 << primary_bit) ? kCgaLow : 0));
    };
    SetEntry(table, colour, level(2), level(1), level(0));
  }
  return table;
}

}  // namespace

const std::array<uint8_t, 16> kTextColourDacEntry = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

const DacTable& DefaultVgaPalette() {
  static const DacTable table = MakeDefaultVgaPalette();
  return table;
}

const DacTable& TextModePalette() {
  static const DacTable table = MakeTextModePalette();
  return table;
}
