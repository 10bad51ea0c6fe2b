#include "hosts/window/picture_scale.h"

#include <gtest/gtest.h>

namespace {

constexpr PixelSize kGraphics = {320, 200};
constexpr PixelSize kText = {720, 400};

TEST(PictureScale, FourThreeWithWholeScanlinesWhereTheyFit) {
  struct Case {
    PixelSize Source, Window;
    PictureScale Expected;
  };
  const Case cases[] = {
      // Both modes meet at 800 lines: 4x and 2x down, fractional across.
      {kGraphics, {1067, 800}, {{0, 0, 1067, 800}, 4, 4, false}},
      {kText, {1067, 800}, {{0, 0, 1067, 800}, 2, 2, false}},
      // Centred, with the largest whole multiple that fits.
      {kGraphics, {1280, 1024}, {{106, 112, 1067, 800}, 4, 4, false}},
      {kText, {1920, 1080}, {{426, 140, 1067, 800}, 2, 2, false}},
      {kGraphics, {3000, 400}, {{1233, 0, 533, 400}, 2, 2, false}},
      // 5x across and 6x down is 4:3 exactly: pixel for pixel, no smoothing.
      {kGraphics, {1600, 1200}, {{0, 0, 1600, 1200}, 5, 6, true}},
      // Text at 1x down would squeeze 720 columns into 533: the 4:3 fit instead.
      {kText, {720, 540}, {{0, 0, 720, 540}, 1, 2, false}},
      {kGraphics, {300, 300}, {{0, 37, 300, 225}, 1, 2, false}},
      // Nothing to draw into.
      {kGraphics, {0, 0}, {{0, 0, 0, 0}, 1, 1, true}},
      {kText, {1, 5}, {{0, 0, 0, 0}, 1, 1, true}},
  };
  for (const Case& c : cases) {
    const PictureScale got = ChoosePictureScale(c.Source, c.Window);
    EXPECT_EQ(got, c.Expected) << c.Source.Width << " in " << c.Window.Width << "x"
                               << c.Window.Height << ": got " << got.Picture.X << ","
                               << got.Picture.Y << " " << got.Picture.Width << "x"
                               << got.Picture.Height << " prescale " << got.PrescaleX << "x"
                               << got.PrescaleY;
  }
}

TEST(PictureScale, FirstWindowFitsTheDisplayWithRoomToSpare) {
  EXPECT_EQ(InitialWindowSize({}), (PixelSize{1067, 800}));  // display unknown
  EXPECT_EQ(InitialWindowSize({1280, 1024}), (PixelSize{1067, 800}));
  EXPECT_EQ(InitialWindowSize({3840, 2160}), (PixelSize{2133, 1600}));
  // Too small for 800 lines: the largest 4:3 window within nine tenths.
  EXPECT_EQ(InitialWindowSize({1366, 768}), (PixelSize{921, 691}));
}

}  // namespace
