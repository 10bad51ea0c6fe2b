// The proof that the packer and the show agree: packed pictures drawn by
// the system's DrawPicture on the machine show the pictures they came from.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/machine_harness.h"
#include "pictures/layout.h"
#include "show/show.h"
#include "support/input_file.h"
#include "support/output_file.h"

namespace pictures {
namespace {

constexpr uint16_t kDacIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

// Draws packed picture bytes as picture `p` of PictureBlock with DAC entry 0
// black and 1 white, and returns the screen as it was displayed.
Bitmap DrawnByTheShow(const std::vector<uint8_t>& packed, int p) {
  RecordingHooks hooks;
  hooks.KeepTrace = false;
  hooks.KeepFramePixels = true;
  RunCode(
      MachineConfig{},
      [&] {
        SetVideoMode(0x13);
        PortWrite8(kDacIndexPort, 0);
        for (uint8_t value : {0, 0, 0, 63, 63, 63}) PortWrite8(kDacDataPort, value);
        const uint32_t offset = ::PictureOffsetTable[p];
        for (size_t i = 0; i < packed.size(); ++i) {
          BlockWrite(PictureBlock, offset + static_cast<uint32_t>(i), packed[i]);
        }
        BackgroundColour = 0;
        ForegroundColour = 1;
        DrawPicture(offset);
        DelayMilliseconds(30);  // a retrace hands the screen over
      },
      &hooks);
  Bitmap shown;
  if (hooks.ChangedFrames.empty() || hooks.ChangedFrames.back().Width != kScreenWidth) {
    ADD_FAILURE() << "no 320x200 frame was displayed";
    return shown;
  }
  const std::vector<uint32_t>& pixels = hooks.ChangedFrames.back().Pixels;
  for (uint32_t i = 0; i < kScreenPixels; ++i) shown.Pixels[i] = pixels[i] != 0 ? 1 : 0;
  return shown;
}

// Runs of lengths 1 to 300 in turn, both colours, crossing row ends.
Bitmap RunsOfEveryLength() {
  Bitmap picture;
  uint32_t position = 500;
  for (uint32_t length = 1; position + length < kScreenPixels / 2; ++length) {
    for (uint32_t i = position; i < position + length; ++i) picture.Pixels[i] = 1;
    position += length + (length * 7) % 300 + 1;
  }
  return picture;
}

TEST(DrawPicture, ShowsWhatThePackerPacked) {
  const Bitmap picture = RunsOfEveryLength();
  const std::vector<uint8_t> packed = PackPicture(picture);
  ASSERT_LE(packed.size(), PictureSlot(37).Size);
  EXPECT_TRUE(DrawnByTheShow(packed, 37) == picture);
}

TEST(DrawPicture, ShowsEveryDefaultPictureAsTheUnpackerReadsIt) {
  const std::filesystem::path path = std::filesystem::path(QUARRYTONE_DEFAULT_PICTURES);
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, 1 << 20, bytes).empty()) GTEST_SKIP() << path << " is not built";
  const std::optional<std::vector<uint8_t>> file = std::move(bytes);
  ASSERT_TRUE(InspectPictureFile(*file).WellFormed());
  const DecodedFile decoded = DecodePictureFile(*file);
  for (int p = 1; p <= kPictureCount; ++p) {
    const Slot slot = PictureSlot(p);
    const std::vector<uint8_t> packed(file->begin() + slot.Start,
                                      file->begin() + slot.Start + slot.Size);
    EXPECT_TRUE(DrawnByTheShow(packed, p) == decoded.Pictures[static_cast<size_t>(p - 1)]) << p;
  }
}

}  // namespace
}  // namespace pictures
