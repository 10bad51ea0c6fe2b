// The picture data file: the picture block with the 37 packed pictures at
// the system's fixed offsets, then the palette, then the full-screen image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/run_length.h"

namespace pictures {

constexpr int kPictureCount = 37;
constexpr uint32_t kPictureBlockSize = 50001;
constexpr uint32_t kPaletteSize = 768;  // 256 entries of red, green, blue
constexpr uint32_t kImageSize = kScreenPixels;
constexpr uint32_t kPaletteOffset = kPictureBlockSize;
constexpr uint32_t kImageOffset = kPaletteOffset + kPaletteSize;
constexpr uint32_t kFileSize = kImageOffset + kImageSize;  // the bytes the show reads
constexpr uint8_t kLargestDacValue = 63;

// The system's built-in table: entry p (1..37) is where picture p starts in
// the picture block. Entry 0 is unused, as in the system.
constexpr std::array<uint16_t, kPictureCount + 1> kPictureOffsetTable = {
    0,     0,     613,   1226,  1419,  2250,  2986,  4230,  5175,  6431,  7773,  9704,  12306,
    14464, 16016, 17291, 18709, 19340, 19889, 20612, 22500, 23792, 25429, 26102, 26617, 27353,
    28088, 28864, 29667, 29971, 30280, 30930, 31518, 32090, 33176, 35348, 38592, 41558};

// Picture p owns the bytes from its offset up to the next picture's, the
// last one up to the end of the block.
struct Slot {
  uint32_t Start = 0;
  uint32_t Size = 0;
};
Slot PictureSlot(int picture);

// What goes into a file: packed pictures (picture p at index p - 1, any
// bytes, so a test may lay out malformed ones too), the palette as DAC
// values and the image as palette indices.
struct PictureFileContents {
  std::array<std::vector<uint8_t>, kPictureCount> Packed;
  std::array<uint8_t, kPaletteSize> Palette{};
  std::vector<uint8_t> Image = std::vector<uint8_t>(kImageSize, 0);
};

struct SlotOverflow {
  int Picture = 0;
  uint32_t PackedSize = 0;
  uint32_t SlotSize = 0;
};

struct LaidOutFile {
  std::vector<uint8_t> Bytes;           // empty when anything overflowed
  std::vector<SlotOverflow> Overflows;  // every picture too big for its slot
};

// Unused slot bytes after a picture's end byte are zero.
LaidOutFile LayOutPictureFile(const PictureFileContents& contents);

// Packs every picture into the contents.
PictureFileContents PackPictures(const std::array<Bitmap, kPictureCount>& pictures,
                                 const std::array<uint8_t, kPaletteSize>& palette,
                                 const std::vector<uint8_t>& image);

struct PictureReport {
  int Picture = 0;
  Slot Where;
  uint32_t PackedSize = 0;          // bytes read, end byte included
  std::optional<uint32_t> EndByte;  // its file offset, when there is one
  DecodeProblem Problem = DecodeProblem::kNone;
};

struct FileReport {
  uint64_t FileSize = 0;
  std::array<PictureReport, kPictureCount> Pictures;
  std::vector<std::string> Problems;  // one line each, pictures included
  bool WellFormed() const { return Problems.empty(); }
};

// Checks a file as the show would read it: its length, every picture inside
// its slot, every palette value a 6-bit DAC value. Never reads past `bytes`.
FileReport InspectPictureFile(std::span<const uint8_t> bytes);

struct DecodedFile {
  std::array<Bitmap, kPictureCount> Pictures;
  std::array<uint8_t, kPaletteSize> Palette{};
  std::vector<uint8_t> Image;
};

// The pictures, palette and image of a well-formed file.
DecodedFile DecodePictureFile(std::span<const uint8_t> bytes);

// DAC intensities are 6-bit, PNG colours 8-bit; the two conversions round
// to the nearest value and undo each other for every DAC value.
uint8_t DacFromEightBit(uint8_t value);
uint8_t EightBitFromDac(uint8_t value);

}  // namespace pictures
