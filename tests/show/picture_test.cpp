#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "show_fixture.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct DecoderCase {
  const char* Name;
  uint32_t Offset;  // where in PictureBlock the picture starts
  std::vector<uint8_t> Bytes;
  std::vector<std::pair<uint32_t, uint32_t>> Foreground;  // [first, last] pixel runs
};

// Draws the picture in both phases over a screen of kUntouched.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> DrawBothPhases(const DecoderCase& c) {
  std::vector<uint8_t> screens[2];
  for (int phase = 0; phase < 2; ++phase) {
    ShowFixture bench;
    bench.Run([&] {
      for (uint32_t i = 0; i < c.Bytes.size(); ++i)
        BlockWrite(PictureBlock, c.Offset + i, c.Bytes[i]);
      FrameBufferFill(0, 65536, kUntouched);
      BackgroundColour = phase == 0 ? 0 : 2;
      ForegroundColour = phase == 0 ? 1 : 3;
      DrawPicture(c.Offset);
    });
    screens[phase] = bench.Screen();
  }
  return {screens[0], screens[1]};
}

class Decoder : public ::testing::TestWithParam<DecoderCase> {};

// Every visible pixel is written, in the foreground colour exactly where the
// runs say; offsets past the screen are left alone. The 2/3 phase gives the
// same shapes in its own colours.
TEST_P(Decoder, DrawsRunsOverTheWholeScreen) {
  const DecoderCase& c = GetParam();
  const auto [normal, inverted] = DrawBothPhases(c);
  std::vector<bool> foreground(64000, false);
  for (auto [first, last] : c.Foreground)
    for (uint32_t i = first; i <= last; ++i) foreground[i] = true;
  for (uint32_t i = 0; i < 64000; ++i) {
    ASSERT_EQ(normal[i], foreground[i] ? 1 : 0) << "pixel " << i;
    ASSERT_EQ(inverted[i], foreground[i] ? 3 : 2) << "pixel " << i;
  }
  for (uint32_t i = 64000; i < 65536; ++i) ASSERT_EQ(normal[i], kUntouched) << "offset " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Decoder,
    ::testing::Values(
        DecoderCase{"EndAtOnce", 0, {0x00, 0x00, 0x00}, {}},
        DecoderCase{"ShortRuns", 0, {0x05, 0x00, 0x83, 0x02, 0x00}, {{5, 7}}},
        DecoderCase{"EightyAddsNothing", 0, {0x02, 0x00, 0x80, 0x81, 0x80, 0x00}, {{2, 2}}},
        DecoderCase{"LeadingRunOfTwoRows", 0, {0x80, 0x02, 0x81, 0x00}, {{640, 640}}},
        DecoderCase{"LongestRuns", 0, {0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x00}, {{0, 126}, {254, 380}}},
        // Runs reaching past pixel 63,999 are cut there; what follows is not read.
        DecoderCase{"RunsPastTheScreen", 0, {0xFE, 0xF9, 0x85, 0x7F, 0x85, 0x00}, {{63998, 63999}}},
        DecoderCase{"LeadingRunPastTheScreen", 0, {0xFF, 0xFF, 0x85, 0x00}, {}},
        // No end byte before the block ends: decoding stops at the block's end.
        DecoderCase{"NoEndByte", 49996, {0x03, 0x00, 0x82, 0x7F, 0x84}, {{3, 4}, {132, 135}}},
        DecoderCase{"StartsOnTheLastByte", 50000, {0x07}, {}},
        DecoderCase{"PictureAt41558", 41558, {0x01, 0x00, 0x01, 0x81, 0x00}, {{2, 2}}}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
