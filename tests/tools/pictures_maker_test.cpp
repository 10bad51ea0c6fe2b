// The source of the default pictures: what a mistake in it says, and that
// its shapes land where it puts them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "fixtures/machine_harness.h"
#include "pictures/layout.h"
#include "pictures/maker/picture_source.h"

namespace pictures {
namespace {

// Rendering takes a font even for pictures without words, so the rendering tests skip when this
// one is absent. The parser tests run without it.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Pictures 1 to 37, each a small rect, with `extra` lines after picture 1.
std::string Source(const std::string& extra = "") {
  std::string text = "# test\npicture 1 one\nrect 0 0 2 2\n" + extra;
  for (int p = 2; p <= kPictureCount; ++p) text += "picture " + std::to_string(p) + "\n";
  return text;
}

TEST(ParsePictureSource, NamesTheLineOfEveryMistake) {
  struct Case {
    std::string Text;
    const char* Error;
  };
  const Case cases[] = {
      {Source("circle 1 2 3\n"), "src:4: unknown shape 'circle'"},
      {Source("rect 1 2 3\n"), "src:4: rect takes 4 numbers"},
      {Source("disc 1 x 3\n"), "src:4: 'x' is not a whole number"},
      {Source("poly 1 2 3 4\n"), "src:4: poly takes three corners or more"},
      {Source("text 1 2 30\n"), "src:4: text takes CX CY SIZE and the words"},
      {Source("erase\n"), "src:4: a shape must follow 'erase'"},
      {Source("picture 1\n"), "src:4: picture 1 out of order or repeated"},
      {Source("picture 38\n"), "src:4: 'picture' takes a number from 1 to 37"},
      {"rect 0 0 1 1\n", "src:1: a shape before the first 'picture' line"},
      {"picture 1\n", "src:1: picture 2 is missing"},
  };
  for (const Case& c : cases) {
    // The string is fresh for each case, so a source that parses without complaint leaves it empty
    // and fails the comparison.
    std::string error;
    try {
      ParsePictureSource(c.Text, "src");
    } catch (const std::runtime_error& mistake) {
      error = mistake.what();
    }
    EXPECT_EQ(error, c.Error);
  }
}

TEST(RenderPicture, DrawsErasesAndInvertsInOrder) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << kFont << " is not installed";
  const auto sources = ParsePictureSource(
      Source("rect 10 10 20 10  # a comment\nerase rect 15 10 5 10\ninvert rect 0 12 40 1\n"),
      "src");
  const Font font(kFont);
  const Bitmap picture = RenderPicture(sources[0], font);
  // A rect covers its start but not start plus size: 0 0 2 2 fills columns and rows 0 and 1, and
  // the one at 10 10 ends at column 29 and row 19.
  EXPECT_TRUE(picture.At(0, 0) && picture.At(1, 1) && !picture.At(2, 2));
  EXPECT_TRUE(picture.At(10, 11) && picture.At(29, 19) && !picture.At(30, 11));
  EXPECT_FALSE(picture.At(15, 11));                      // erased
  // Column 17 lies in the erased strip, columns 15 to 19, and is background when the invert comes,
  // so it turns to foreground. Had the invert run before the erase, it would end as background.
  EXPECT_TRUE(picture.At(5, 12) && picture.At(17, 12));  // inverted from background
  EXPECT_FALSE(picture.At(12, 12));                      // inverted from foreground
}

TEST(RenderPicture, CentresWordsOnTheirPoint) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << kFont << " is not installed";
  const auto sources = ParsePictureSource(Source("text 100 50 40 HI\n"), "src");
  const Font font(kFont);
  const Bitmap picture = RenderPicture(sources[0], font);
  // The bounds start inside out, so the first inked pixel sets all four, and `right` still at -1
  // means nothing was drawn.
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 5; y < kScreenHeight; ++y) {  // below the 2x2 rect
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!picture.At(x, y)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no ink";
  // What must be centred is the box around the ink, not the font's line or advance. The middle can
  // fall between two pixels, hence the tolerance of one.
  EXPECT_NEAR((left + right) / 2.0, 100, 1);
  EXPECT_NEAR((top + bottom) / 2.0, 50, 1);
  EXPECT_GT(bottom - top, 20);  // capitals of a 40-pixel font
}

}  // namespace
}  // namespace pictures

namespace pictures {
namespace {

// A pipe or a device named as the font is refused before anything is read:
// a pipe with no writer would keep the maker waiting for good.
TEST(Font, APipeIsRefusedNotWaitedOn) {
  TempDirectory folder;
  const std::filesystem::path fifo = folder.Path() / "font.ttf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero")}) {
    try {
      const Font font(path);
      ADD_FAILURE() << path << " was taken as a font";
    } catch (const std::runtime_error& refusal) {
      EXPECT_EQ(std::string(refusal.what()),
                path.string() + ": is not a regular file (a device or a pipe)");
    }
  }
}

}  // namespace
}  // namespace pictures
