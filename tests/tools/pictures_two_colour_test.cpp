// Which colour of a person's two-colour image is the picture's background.
#include <gtest/gtest.h>

#include "pictures/two_colour.h"

namespace pictures {
namespace {

// Checks how a two-colour image becomes a bitmap of 0 and 1. The BitmapFromImage tests build their
// pictures with Image(), whose pixel 0 is `front` and whose last pixel is `back`, so the two ends
// of the result tell which colour became 0, the background. Refusals are recognised by a piece of
// their message. ParseColour, which reads a colour from text, is tested apart from images.
constexpr Rgb kNavy = {0, 0, 90};
constexpr Rgb kYellow = {250, 230, 0};

// A 320x200 image of `back` with pixels 0 to 9 in `front`.
RgbImage Image(Rgb back, Rgb front, int width = kScreenWidth) {
  RgbImage image{width, kScreenHeight, std::vector<Rgb>(static_cast<size_t>(width) * 200, back)};
  for (int i = 0; i < 10; ++i) image.Pixels[static_cast<size_t>(i)] = front;
  return image;
}

TEST(BitmapFromImage, TakesTheDarkerColourOrTheNamedOneAsBackground) {
  struct Case {
    const char* Name;
    RgbImage Image;
    std::optional<Rgb> Background;
    uint8_t FirstPixel, LastPixel;
  };
  // A one-colour image accepts a background it does not hold: all yellow with navy named gives all
  // 1. With two colours, an absent background is refused, as the next test shows.
  const Case cases[] = {
      {"light on dark", Image(kNavy, kYellow), std::nullopt, 1, 0},
      {"dark on light", Image(kYellow, kNavy), std::nullopt, 0, 1},
      {"named light background", Image(kNavy, kYellow), kYellow, 0, 1},
      {"one colour is empty", Image(kYellow, kYellow), std::nullopt, 0, 0},
      {"one colour, another named", Image(kYellow, kYellow), kNavy, 1, 1},
  };
  for (const Case& c : cases) {
    const Bitmap picture = BitmapFromImage(c.Image, c.Background);
    EXPECT_EQ(picture.Pixels.front(), c.FirstPixel) << c.Name;
    EXPECT_EQ(picture.Pixels.back(), c.LastPixel) << c.Name;
  }
}

TEST(BitmapFromImage, RefusesWhatIsNotATwoColourScreen) {
  RgbImage three = Image(kNavy, kYellow);
  three.Pixels[500] = {1, 2, 3};
  struct Case {
    const char* Name;
    RgbImage Image;
    std::optional<Rgb> Background;
    const char* Error;
  };
  const Case cases[] = {
      {"wrong size", Image(kNavy, kYellow, 319), std::nullopt,
       "it is 319x200, a picture is 320x200"},
      {"three colours", three, std::nullopt, "more than two colours"},
      // 299 x 115 + 587 x 100 + 114 x 107 = 299 x 100 + 587 x 109 + 114 x 100
      {"equally bright", Image({115, 100, 107}, {100, 109, 100}), std::nullopt,
       "equally bright; name the background with --background"},
      {"named background absent", Image(kNavy, kYellow), Rgb{1, 1, 1}, "is the background 010101"},
  };
  for (const Case& c : cases) {
    // Stays empty when nothing is thrown, so the search below finds no match and the case fails.
    std::string error;
    try {
      BitmapFromImage(c.Image, c.Background);
    } catch (const std::invalid_argument& reason) {
      error = reason.what();
    }
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": '" << error << "'";
  }
}

TEST(ParseColour, ReadsSixHexDigits) {
  EXPECT_EQ(ParseColour("ff8000"), (Rgb{255, 128, 0}));
  EXPECT_EQ(ParseColour("#0A0b0C"), (Rgb{10, 11, 12}));
  // "#12345" is six characters long but holds only five digits: the # does not count towards the
  // six.
  for (const char* bad : {"", "fff", "ff80000", "gg0000", "#12345"}) {
    EXPECT_FALSE(ParseColour(bad)) << bad;
  }
}

}  // namespace
}  // namespace pictures
