// The picture data file: the slots of the system's offset table, the
// layout, and the checks that tell a good file from a bad one.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "pictures/layout.h"
#include "show/show.h"

namespace pictures {
namespace {

// The sizes come from differences in the system's offset table, so picture 3 gets 193 bytes and
// the last picture needs the end of the block: 41,558 + 8,443 = 50,001.
TEST(PictureSlots, AreTheSystemsOffsetTable) {
  EXPECT_EQ(PictureSlot(1).Start, 0u);
  EXPECT_EQ(PictureSlot(3).Size, 193u);
  EXPECT_EQ(PictureSlot(37).Start, 41558u);
  EXPECT_EQ(PictureSlot(37).Size, 8443u);
  uint32_t total = 0;
  // The total catches a wrong size in one of the slots that the spot checks above don't name.
  for (int p = 1; p <= kPictureCount; ++p) total += PictureSlot(p).Size;
  EXPECT_EQ(total, kPictureBlockSize);
}

// Picture p: a leading run of p, a foreground run of p, then 80h bytes
// (no pixels) up to `short_of_slot` bytes before the end of its slot.
PictureFileContents Contents(uint32_t short_of_slot = 0) {
  // `short_of_slot` must stay well below the smallest slot, because the subtraction is unsigned
  // and the bytes at 0 to 2 and the end byte need places of their own.
  PictureFileContents contents;
  for (int p = 1; p <= kPictureCount; ++p) {
    std::vector<uint8_t>& packed = contents.Packed[static_cast<size_t>(p - 1)];
    packed.assign(PictureSlot(p).Size - short_of_slot, kForegroundRun);
    // The leading run is two bytes, low byte first, so p followed by 0 means p background pixels.
    // The next byte is 80h + p, which for p up to 37 stays far from the 127-pixel limit of one run
    // byte.
    packed[0] = static_cast<uint8_t>(p);
    packed[1] = 0;
    packed[2] = static_cast<uint8_t>(kForegroundRun + p);
    packed.back() = kEndByte;
  }
  // Values wrap at 64 to stay within the DAC's range of 0 to 63; a larger one would make the file
  // malformed.
  for (size_t i = 0; i < kPaletteSize; ++i) contents.Palette[i] = static_cast<uint8_t>(i % 64);
  for (size_t i = 0; i < kImageSize; ++i) contents.Image[i] = static_cast<uint8_t>(i * 7);
  return contents;
}

TEST(LayOutPictureFile, PutsEachBlockAtItsOffset) {
  const LaidOutFile file = LayOutPictureFile(Contents(10));
  ASSERT_TRUE(file.Overflows.empty());
  ASSERT_EQ(file.Bytes.size(), kFileSize);
  for (int p = 1; p <= kPictureCount; ++p) {
    const Slot slot = PictureSlot(p);
    EXPECT_EQ(file.Bytes[slot.Start], p);
    // Ten bytes short of the slot, the packed picture fills offsets 0 to Size - 11, so its end
    // byte is the last of these and the ten bytes after it are filler.
    EXPECT_EQ(file.Bytes[slot.Start + slot.Size - 11], kEndByte);
    EXPECT_EQ(file.Bytes[slot.Start + slot.Size - 1], 0) << "unused slot bytes are zero";
  }
  // 65 % 64 = 1 in the palette, and 3 x 7 = 21 in the image. The last image byte is also the last
  // byte of the file, so a shifted block would show here.
  EXPECT_EQ(file.Bytes[kPaletteOffset + 65], 1);
  EXPECT_EQ(file.Bytes[kImageOffset + 3], 21);
  EXPECT_EQ(file.Bytes.back(), static_cast<uint8_t>((kImageSize - 1) * 7));
}

TEST(LayOutPictureFile, TakesAFullSlotAndRefusesOneByteMore) {
  // With nothing left over, the end byte sits on the last byte of the slot, which still counts as
  // fitting.
  EXPECT_TRUE(LayOutPictureFile(Contents()).Overflows.empty());

  PictureFileContents contents = Contents();
  contents.Packed[2].push_back(kEndByte);   // picture 3: 194 bytes
  contents.Packed[36].push_back(kEndByte);  // picture 37: 8,444 bytes
  const LaidOutFile file = LayOutPictureFile(contents);
  // One picture too long is enough to leave the whole file unbuilt, yet both offenders are listed
  // in picture order, so a user learns of them in one go.
  EXPECT_TRUE(file.Bytes.empty());
  ASSERT_EQ(file.Overflows.size(), 2u);
  EXPECT_EQ(file.Overflows[0].Picture, 3);
  EXPECT_EQ(file.Overflows[0].PackedSize, 194u);
  EXPECT_EQ(file.Overflows[0].SlotSize, 193u);
  EXPECT_EQ(file.Overflows[1].Picture, 37);
  EXPECT_EQ(file.Overflows[1].PackedSize, 8444u);
}

TEST(InspectPictureFile, FindsAWellFormedFileWellFormed) {
  const std::vector<uint8_t> bytes = LayOutPictureFile(Contents(5)).Bytes;
  const FileReport report = InspectPictureFile(bytes);
  // The message is evaluated only when the check fails, so `front()` isn't called on the empty
  // list of a good file.
  EXPECT_TRUE(report.WellFormed()) << report.Problems.front();
  const PictureReport& last = report.Pictures[36];
  EXPECT_EQ(last.Where.Start, 41558u);
  // The packed size includes the end byte but not the filler: 8,438. `EndByte` is an offset into
  // the file, not into the slot: 49,995.
  EXPECT_EQ(last.PackedSize, 8443u - 5);
  EXPECT_EQ(last.EndByte, 41558u + 8443 - 5 - 1);
}

TEST(InspectPictureFile, ReportsEveryKindOfFault) {
  const std::vector<uint8_t> good = LayOutPictureFile(Contents(5)).Bytes;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Problem;
  };
  std::vector<uint8_t> no_end = good;
  const Slot five = PictureSlot(5);
  // The fill runs through the filler to the slot's end, as a zero left there would be read as the
  // end byte. The leading run stays valid, so the missing end is the fault to find.
  std::fill_n(no_end.begin() + five.Start + 2, five.Size - 2, 0x81);
  std::vector<uint8_t> bad_palette = good;
  // Entries have three bytes, so byte 30 belongs to entry 10, and 64 is the smallest value that is
  // out of range.
  bad_palette[kPaletteOffset + 30] = 64;
  std::vector<uint8_t> long_leading = good;
  // The low byte stays 9, which makes the leading run FB09h = 64,265 pixels, more than the
  // screen's 64,000.
  long_leading[PictureSlot(9).Start + 1] = 0xFB;
  const Case cases[] = {
      {"empty file", {}, "the file is 0 bytes long, the show reads 114769"},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1),
       "the file is 114768 bytes long"},
      {"only the picture block",
       std::vector<uint8_t>(good.begin(), good.begin() + kPictureBlockSize),
       "the file is 50001 bytes long"},
      {"picture without its end byte", no_end, "picture 05: no end byte inside its slot"},
      {"palette above 63", bad_palette, "palette entry 10 holds 64"},
      {"leading run past the screen", long_leading, "picture 09: its leading run is longer"},
  };
  for (const Case& c : cases) {
    const FileReport report = InspectPictureFile(c.Bytes);
    EXPECT_FALSE(report.WellFormed()) << c.Name;
    // One broken file can raise several problems, so the expected words may stand in any of them
    // and be part of a longer message.
    const bool found =
        std::any_of(report.Problems.begin(), report.Problems.end(),
                    [&](const std::string& p) { return p.find(c.Problem) != std::string::npos; });
    EXPECT_TRUE(found) << c.Name << ": " << (report.Problems.empty() ? "" : report.Problems[0]);
  }
}

TEST(InspectPictureFile, ReadsAShortFileOnlyAsFarAsItGoes) {
  // Cut inside picture 2: picture 1 is whole, 2 lacks its end, 3 on are absent.
  const std::vector<uint8_t> good = LayOutPictureFile(Contents(5)).Bytes;
  // Picture 2 starts at byte 613, so the cut at 700 leaves it 87 bytes, and none for picture 3.
  const FileReport report = InspectPictureFile(std::span(good).first(700));
  EXPECT_EQ(report.Pictures[0].Problem, DecodeProblem::kNone);
  EXPECT_EQ(report.Pictures[1].Problem, DecodeProblem::kNoEndByte);
  EXPECT_EQ(report.Pictures[1].PackedSize, 700u - 613);
  EXPECT_FALSE(report.Pictures[1].EndByte.has_value());
  EXPECT_EQ(report.Pictures[2].PackedSize, 0u);
}

TEST(DacValues, SurviveTheTripThroughEightBits) {
  // Unpacking writes 8-bit colours and packing turns them back, so a value that changed here would
  // alter the palette on each trip.
  for (uint8_t v = 0; v <= kLargestDacValue; ++v) {
    EXPECT_EQ(DacFromEightBit(EightBitFromDac(v)), v) << int{v};
  }
  EXPECT_EQ(EightBitFromDac(63), 255);
  EXPECT_EQ(DacFromEightBit(255), 63);
  EXPECT_EQ(DacFromEightBit(0), 0);
}

}  // namespace
}  // namespace pictures
