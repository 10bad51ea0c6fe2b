// The picture packer writes the fewest bytes, and the unpacker reads a
// picture back the way the show draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pictures/run_length.h"

namespace pictures {
namespace {

using Bytes = std::vector<uint8_t>;

// A picture from (start, length) foreground runs.
Bitmap WithRuns(std::initializer_list<std::pair<uint32_t, uint32_t>> runs) {
  // The bitmap starts as all background, so only the foreground is written. A run must end by
  // pixel 64,000, as the index isn't checked here.
  Bitmap picture;
  for (const auto& [start, length] : runs) {
    for (uint32_t i = start; i < start + length; ++i) picture.Pixels[i] = 1;
  }
  return picture;
}

// `Packed` has the background run before the first foreground pixel as two bytes, low first, then
// one byte per run of up to 127 pixels with the top bit set for foreground, then 00h.
struct PackCase {
  const char* Name;
  Bitmap Picture;
  Bytes Packed;
};

TEST(PackPicture, WritesTheShortestForm) {
  // Background after the last foreground run is not stored, so an empty picture is just a zero
  // leading run and the end byte. A longer run is split: 128 foreground pixels give FFh 81h. The
  // two-byte start has no such limit: 640 is 0280h, written 80h 02h.
  const PackCase cases[] = {
      {"empty", Bitmap{}, {0x00, 0x00, 0x00}},
      {"foreground at the start", WithRuns({{0, 5}}), {0x00, 0x00, 0x85, 0x00}},
      {"127 fill one byte", WithRuns({{10, 127}}), {0x0A, 0x00, 0xFF, 0x00}},
      {"128 need two", WithRuns({{10, 128}}), {0x0A, 0x00, 0xFF, 0x81, 0x00}},
      {"254 fill two", WithRuns({{10, 254}}), {0x0A, 0x00, 0xFF, 0xFF, 0x00}},
      {"background of 127 between",
       WithRuns({{0, 1}, {128, 1}}),
       {0x00, 0x00, 0x81, 0x7F, 0x81, 0x00}},
      {"background of 128 between",
       WithRuns({{0, 1}, {129, 1}}),
       {0x00, 0x00, 0x81, 0x7F, 0x01, 0x81, 0x00}},
      {"leading run of two rows", WithRuns({{640, 3}}), {0x80, 0x02, 0x83, 0x00}},
      {"only the last pixel", WithRuns({{63999, 1}}), {0xFF, 0xF9, 0x81, 0x00}},
  };
  for (const PackCase& c : cases) EXPECT_EQ(PackPicture(c.Picture), c.Packed) << c.Name;
}

TEST(PackPicture, AFullScreenIsRunsOf127AndARest) {
  Bitmap full;
  full.Pixels.assign(kScreenPixels, 1);
  const Bytes packed = PackPicture(full);
  // 503 x 127 = 63,881, which leaves 119 for a 504th run byte. With the two leading bytes in
  // front, the full runs fill indices 2 to 504.
  ASSERT_EQ(packed.size(), 2u + 504u + 1u);  // 64,000 = 503 x 127 + 119
  EXPECT_EQ(packed[2], 0xFF);
  EXPECT_EQ(packed[504], 0xFF);
  EXPECT_EQ(packed[505], 0x80 + 119);
  EXPECT_EQ(packed[506], 0x00);
}

TEST(UnpackPicture, ReadsRunsAsTheShowDraws) {
  struct Case {
    const char* Name;
    Bytes Packed;
    Bitmap Picture;
    uint32_t PackedSize;
  };
  const Case cases[] = {
      {"end at once", {0x00, 0x00, 0x00}, Bitmap{}, 3},
      {"runs then background", {0x05, 0x00, 0x83, 0x02, 0x00}, WithRuns({{5, 3}}), 5},
      {"80h adds nothing and goes on", {0x00, 0x00, 0x80, 0x81, 0x00}, WithRuns({{0, 1}}), 5},
      {"leading 640", {0x80, 0x02, 0x81, 0x00}, WithRuns({{640, 1}}), 4},
      {"bytes after the end are not read", {0x00, 0x00, 0x00, 0xFF}, Bitmap{}, 3},
  };
  // The packed size counts up to and including the end byte, so the stray FFh in the last case
  // leaves it at 3. Only 00h ends a picture; 80h is a foreground run of no pixels.
  for (const Case& c : cases) {
    const DecodedPicture decoded = UnpackPicture(c.Packed);
    EXPECT_EQ(decoded.Problem, DecodeProblem::kNone) << c.Name;
    EXPECT_EQ(decoded.PackedSize, c.PackedSize) << c.Name;
    EXPECT_TRUE(decoded.Picture == c.Picture) << c.Name;
  }
}

TEST(UnpackPicture, ReportsMalformedPicturesWithoutRunningOn) {
  Bytes overlong = {0x00, 0x00};
  // 504 x 127 is 8 pixels more than the screen holds, and the bytes number 2 + 504 + 1 = 507.
  for (int i = 0; i < 504; ++i) overlong.push_back(0xFF);  // 64,008 pixels
  overlong.push_back(0x00);
  struct Case {
    const char* Name;
    Bytes Packed;
    DecodeProblem Problem;
    uint32_t PackedSize;
  };
  // The leading run 01h FAh is FA01h = 64,001, one pixel too many. In the two cases past the
  // screen the size still reaches the end byte, so reading goes on after the fault is known.
  const Case cases[] = {
      {"nothing at all", {}, DecodeProblem::kNoEndByte, 0},
      {"half a leading run", {0x05}, DecodeProblem::kNoEndByte, 1},
      {"no end byte", {0x00, 0x00, 0x81, 0x05}, DecodeProblem::kNoEndByte, 4},
      {"leading run past the screen", {0x01, 0xFA, 0x00}, DecodeProblem::kLeadingRunTooLong, 3},
      {"runs past the screen", overlong, DecodeProblem::kTooManyPixels, 507},
  };
  for (const Case& c : cases) {
    const DecodedPicture decoded = UnpackPicture(c.Packed);
    EXPECT_EQ(decoded.Problem, c.Problem) << c.Name;
    EXPECT_EQ(decoded.PackedSize, c.PackedSize) << c.Name;
  }
  // The pixels are copied because the decoded picture is a temporary. The 8 surplus pixels are
  // dropped and the 64,000 that fit are kept.
  const std::vector<uint8_t> clipped = UnpackPicture(overlong).Picture.Pixels;
  EXPECT_EQ(std::count(clipped.begin(), clipped.end(), 1), 64000);
}

// Runs of every length from 1 to 400 in both colours, so every split of a
// long run into bytes and every crossing of a row end is met.
TEST(PackPicture, UnpacksToTheOriginal) {
  Bitmap picture;
  uint32_t seed = 12345, position = 0;
  for (bool foreground = false; position < kScreenPixels; foreground = !foreground) {
    // A fixed seed makes the same picture on every run, so a failure can be repeated. The unsigned
    // product wraps by definition, and the length comes from the upper bits because the low bits
    // of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    const uint32_t length = 1 + (seed >> 16) % 400;
    // The last run usually reaches past the screen and is cut at its end.
    for (uint32_t i = position; i < std::min(position + length, kScreenPixels); ++i) {
      picture.Pixels[i] = foreground ? 1 : 0;
    }
    position += length;
  }
  const Bytes packed = PackPicture(picture);
  const DecodedPicture decoded = UnpackPicture(packed);
  EXPECT_EQ(decoded.Problem, DecodeProblem::kNone);
  // Equal sizes show that the unpacker stopped at the packer's own end byte and at no earlier
  // zero.
  EXPECT_EQ(decoded.PackedSize, packed.size());
  EXPECT_TRUE(decoded.Picture == picture);
}

}  // namespace
}  // namespace pictures
