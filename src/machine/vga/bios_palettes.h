// The colours the video BIOS loads on a mode set (docs/hardware.md, "The VGA").
#pragma once

#include <array>
#include <cstdint>

using DacTable = std::array<uint8_t, 256 * 3>;

// Mode 13h: 16 CGA colours, 16 greys, nine groups of 24 hues, 248..255 black.
const DacTable& DefaultVgaPalette();
// Mode 03h: the 64 EGA colours in entries 0..63, the rest black.
const DacTable& TextModePalette();
// The attribute controller's map from the 16 text colours to DAC entries.
extern const std::array<uint8_t, 16> kTextColourDacEntry;
