// The picture data file and its run-length pictures: what the show reads and
// draws, and what the picture tools write and check. The one home of the
// format; a plain header, so the tools include it as it is.
#pragma once

#include <cstdint>

// The mode 13h screen, one byte a pixel.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr uint32_t kScreenPixels = 64000;

// The file holds three parts, in this order and with nothing between them:
// the picture block, the full palette (256 entries of red, green, blue, six
// bits each) and the full image (one palette index a pixel). Bytes after the
// image are never read.
constexpr uint8_t kPictureCount = 37;
constexpr uint32_t kPictureBlockSize = 50001;
constexpr uint32_t kFullPaletteSize = 768;
constexpr uint32_t kFullImageSize = kScreenPixels;
constexpr uint32_t kPictureBlockOffset = 0;
constexpr uint32_t kFullPaletteOffset = kPictureBlockOffset + kPictureBlockSize;
constexpr uint32_t kFullImageOffset = kFullPaletteOffset + kFullPaletteSize;
constexpr uint32_t kPictureFileSize = kFullImageOffset + kFullImageSize;

// Entry p (1..37) is where picture p starts in the picture block; entry 0 is
// unused. Picture p may use the bytes up to the next entry, the last one up to
// the end of the block.
inline constexpr uint16_t PictureOffsetTable[kPictureCount + 1] = {
    0,  // no picture 0
    0,     613,   1226,  1419,  2250,  2986,  4230,  5175,  6431,  7773,  9704,  12306, 14464,
    16016, 17291, 18709, 19340, 19889, 20612, 22500, 23792, 25429, 26102, 26617, 27353, 28088,
    28864, 29667, 29971, 30280, 30930, 31518, 32090, 33176, 35348, 38592, 41558,
};

// A picture: a 16-bit leading background run (low byte first), then run bytes
// (01h-7Fh that many background pixels, 81h-FFh that many minus 80h foreground
// pixels, 80h none), ended by 00h; the rest of the screen is background.
constexpr uint32_t kLeadingRunBytes = 2;
constexpr uint8_t kForegroundRunBit = 0x80;
constexpr uint8_t kEndOfPicture = 0x00;
constexpr uint32_t kLongestRun = 127;  // pixels one run byte can hold
