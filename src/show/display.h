// The VGA ports the show drives (retrace status and the DAC).
#pragma once

#include <cstdint>

#include "show/picture_format.h"

constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;
constexpr uint8_t kModeText = 0x03;      // the video BIOS's modes: 80x25 text
constexpr uint8_t kModeGraphics = 0x13;  // and 320x200 in 256 colours
