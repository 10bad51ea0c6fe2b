/*
 * Converts between pictures, their packed bytes and the fixed layout of the data file, in both
 * directions. PictureSlot gives the place of a picture, and writing, inspecting and decoding all
 * go through it. On the reading side SlotBytes cuts each region down to what the file holds, so
 * short files need no special handling further on. The last two functions convert colour
 * intensities between the file's range and PNG's.
 */
#include "pictures/layout.h"

#include <algorithm>

namespace pictures {

Slot PictureSlot(int picture) {
  // The table is indexed by the picture number itself, so `picture` must lie in 1..kPictureCount.
  // Neighbouring offsets 100 and 250 would give a slot of 150 bytes; the last picture has no
  // neighbour and ends with the block.
  const uint32_t start = PictureOffsetTable[picture];
  const uint32_t end =
      picture == kPictureCount ? kPictureBlockSize : PictureOffsetTable[picture + 1];
  return Slot{start, end - start};
}

LaidOutFile LayOutPictureFile(const PictureFileContents& contents) {
  LaidOutFile file;
  std::vector<uint8_t> bytes(kFileSize, 0);
  for (int p = 1; p <= kPictureCount; ++p) {
    const std::vector<uint8_t>& packed = contents.Packed[static_cast<size_t>(p - 1)];
    const Slot slot = PictureSlot(p);
    // A picture too big is recorded and left out, since copying it would run into the next slot.
    // The loop goes on so that all overflows are listed.
    if (packed.size() > slot.Size) {
      file.Overflows.push_back({p, static_cast<uint32_t>(packed.size()), slot.Size});
      continue;
    }
    std::copy(packed.begin(), packed.end(), bytes.begin() + slot.Start);
  }
  std::copy(contents.Palette.begin(), contents.Palette.end(), bytes.begin() + kPaletteOffset);
  // A longer image is cut and a shorter one leaves zeros behind it.
  const size_t image_bytes = std::min<size_t>(contents.Image.size(), kImageSize);
  std::copy_n(contents.Image.begin(), image_bytes, bytes.begin() + kImageOffset);
  if (file.Overflows.empty()) file.Bytes = std::move(bytes);
  return file;
}

PictureFileContents PackPictures(const std::array<Bitmap, kPictureCount>& pictures,
                                 const std::array<uint8_t, kPaletteSize>& palette,
                                 const std::vector<uint8_t>& image) {
  PictureFileContents contents;
  for (size_t i = 0; i < pictures.size(); ++i) contents.Packed[i] = PackPicture(pictures[i]);
  contents.Palette = palette;
  contents.Image = image;
  return contents;
}

namespace {

std::string PictureName(int picture) {
  return std::string("picture ") + (picture < 10 ? "0" : "") + std::to_string(picture);
}

// The part of a picture's slot that the file holds.
std::span<const uint8_t> SlotBytes(std::span<const uint8_t> bytes, Slot slot) {
  // This test also keeps the subtraction below from wrapping. With 100 bytes in the file, a slot
  // of 20 starting at 90 yields the 10 that exist.
  if (slot.Start >= bytes.size()) return {};
  return bytes.subspan(slot.Start, std::min<size_t>(slot.Size, bytes.size() - slot.Start));
}

PictureReport InspectPicture(std::span<const uint8_t> bytes, int picture) {
  PictureReport report;
  report.Picture = picture;
  report.Where = PictureSlot(picture);
  const DecodedPicture decoded = UnpackPicture(SlotBytes(bytes, report.Where));
  report.PackedSize = decoded.PackedSize;
  report.Problem = decoded.Problem;
  if (decoded.Problem != DecodeProblem::kNoEndByte) {
    // PackedSize counts the end byte, hence the - 1: a start of 200 and 5 packed bytes put it at
    // 204. The picture block opens the file, so a slot offset is a file offset too.
    report.EndByte = report.Where.Start + decoded.PackedSize - 1;
  }
  return report;
}

void CheckPalette(std::span<const uint8_t> bytes, std::vector<std::string>* problems) {
  // The second bound stops at the end of a short file. Three bytes make one entry, so a bad byte
  // at i = 7 is reported as entry 2.
  for (uint32_t i = 0; i < kPaletteSize && kPaletteOffset + i < bytes.size(); ++i) {
    const uint8_t value = bytes[kPaletteOffset + i];
    if (value > kLargestDacValue) {
      problems->push_back("palette entry " + std::to_string(i / 3) + " holds " +
                          std::to_string(value) + ", above the DAC's 63");
      return;  // one line is enough to show the palette was not written for the DAC
    }
  }
}

}  // namespace

FileReport InspectPictureFile(std::span<const uint8_t> bytes) {
  FileReport report;
  report.FileSize = bytes.size();
  if (bytes.size() < kFileSize) {
    report.Problems.push_back("the file is " + std::to_string(bytes.size()) +
                              " bytes long, the show reads " + std::to_string(kFileSize));
  }
  for (int p = 1; p <= kPictureCount; ++p) {
    PictureReport& picture = report.Pictures[static_cast<size_t>(p - 1)];
    picture = InspectPicture(bytes, p);
    if (picture.Problem != DecodeProblem::kNone) {
      report.Problems.push_back(PictureName(p) + ": " + DescribeProblem(picture.Problem));
    }
  }
  CheckPalette(bytes, &report.Problems);
  return report;
}

// Problems found while unpacking are not passed on; InspectPictureFile is the function that
// reports them.
DecodedFile DecodePictureFile(std::span<const uint8_t> bytes) {
  DecodedFile file;
  for (int p = 1; p <= kPictureCount; ++p) {
    file.Pictures[static_cast<size_t>(p - 1)] =
        UnpackPicture(SlotBytes(bytes, PictureSlot(p))).Picture;
  }
  const std::span<const uint8_t> palette = SlotBytes(bytes, {kPaletteOffset, kPaletteSize});
  std::copy(palette.begin(), palette.end(), file.Palette.begin());
  const std::span<const uint8_t> image = SlotBytes(bytes, {kImageOffset, kImageSize});
  file.Image.assign(image.begin(), image.end());
  file.Image.resize(kImageSize, 0);
  return file;
}

uint8_t DacFromEightBit(uint8_t value) {
  // Adding 127, half the divisor, rounds to nearest: 130 gives (8190 + 127) / 255 = 32.
  return static_cast<uint8_t>((value * kLargestDacValue + 127) / 255);
}

uint8_t EightBitFromDac(uint8_t value) {
  // Values above 63 are clamped so the result stays within a byte. For 32 the next line gives
  // (8160 + 31) / 63 = 130.
  const uint32_t dac = std::min<uint32_t>(value, kLargestDacValue);
  return static_cast<uint8_t>((dac * 255 + kLargestDacValue / 2) / kLargestDacValue);
}

}  // namespace pictures
