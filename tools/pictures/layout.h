// The picture data file, laid out and checked as show/picture_format.h has it:
// the picture block with the 37 packed pictures at the system's fixed
// offsets, then the palette, then the full-screen image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/run_length.h"
#include "show/picture_format.h"

namespace pictures {

// The format's names as the tools use them.
constexpr int kPictureCount = ::kPictureCount;
using ::kPictureBlockSize;
constexpr uint32_t kPaletteSize = kFullPaletteSize;
constexpr uint32_t kImageSize = kFullImageSize;
constexpr uint32_t kPaletteOffset = kFullPaletteOffset;
constexpr uint32_t kImageOffset = kFullImageOffset;
constexpr uint32_t kFileSize = kPictureFileSize;  // the bytes the show reads
constexpr uint8_t kLargestDacValue = 63;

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
