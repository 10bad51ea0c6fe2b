/*
 * Feeds frames to a FrameWriter and checks the PNG files it leaves, reading them back through
 * libpng or comparing them with the encoder's own bytes. A test opens the writer on a folder,
 * passes frames in order, and calls Finish before looking at any file, because encoding is left to
 * workers. Between them the tests cover which frames are written, when a palette is used, and how
 * scaling places pixels.
 */
#include "hosts/record/frame_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "fixtures/machine_harness.h"
#include "hosts/record/record_fixture.h"
#include "support/png_encoder.h"

namespace {

struct PngContents {
  bool Indexed = false;
  uint32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB
};

// A file that cannot be read adds a failure and gives empty contents, so the caller goes on and
// its own comparisons fail too.
PngContents ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PngContents contents;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return contents;
  }
  // Whether the file has a palette must be noted before the format is overwritten below, which
  // asks libpng to expand every picture to plain RGB, three bytes a pixel.
  contents.Indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  contents.Width = image.width;
  contents.Height = image.height;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    contents.Pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return contents;
}

// A picture whose colour depends on the position, `colours` different ones.
std::vector<uint32_t> Picture(uint16_t width, uint16_t height, uint32_t colours, uint32_t seed) {
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The multiplier is odd, so the products stay distinct modulo 2^24: index 256 gives 0x1020300,
    // which wraps to 0x020300 and matches no smaller index. The 257-colour test relies on this.
    pixels[i] = ((i + seed) % colours) * 0x010203 % 0x1000000;
  }
  return pixels;
}

VgaFrame FrameOf(uint64_t number, bool changed, uint16_t width, uint16_t height,
                 const std::vector<uint32_t>& pixels) {
  // The frame only points at the caller's pixels, so the vector must outlive its use. Times follow
  // the number: frame 5 is at 71340 microseconds.
  return VgaFrame{number,  static_cast<Time>(number) * 14268 * kMicrosecond,
                  changed, width,
                  height,  pixels.data()};
}

TEST(FrameWriter, FileNamesHaveEightDigits) {
  EXPECT_EQ(FrameWriter::FileName(0), "00000000.png");
  EXPECT_EQ(FrameWriter::FileName(1234), "00001234.png");
  EXPECT_EQ(FrameWriter::FileName(99999999), "99999999.png");
  // Eight digits are a minimum, not a limit: a longer number is kept whole rather than cut, so two
  // frames cannot share a name.
  EXPECT_EQ(FrameWriter::FileName(123456789), "123456789.png");
}

TEST(FrameWriter, WritesOnlyFramesThatDifferFromTheOneBefore) {
  TempDirectory folder;
  const auto out = folder.Path() / "frames" / "run";  // created with its parent
  const auto text = Picture(720, 400, 16, 0);
  const auto first = Picture(320, 200, 256, 0);
  const auto second = Picture(320, 200, 256, 7);
  {
    FrameWriter writer;
    ASSERT_EQ(writer.Open(out), "");
    writer.Frame(FrameOf(3, false, 720, 400, text));  // the first is always written
    writer.Frame(FrameOf(4, false, 720, 400, text));  // unchanged
    writer.Frame(FrameOf(5, true, 320, 200, first));  // mode change
    writer.Frame(FrameOf(6, true, 320, 200, first));  // flagged, but the same pixels
    writer.Frame(FrameOf(7, true, 320, 200, second));
    writer.Frame(FrameOf(8, false, 320, 200, second));
    writer.Frame(FrameOf(9, true, 320, 200, first));  // back to an earlier picture
    ASSERT_EQ(writer.Finish(true), "");
  }
  // Files keep their frames' numbers, so the gaps at 4, 6 and 8 stand for frames that repeat the
  // one before. Frame 9 is written although its picture equals frame 5, because only the frame
  // just before it counts.
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"00000003.png", "00000005.png", "00000007.png",
                                                 "00000009.png"}));
  PngContents text_png = ReadPng(out / "00000003.png");
  EXPECT_EQ(text_png.Width, 720u);
  EXPECT_EQ(text_png.Height, 400u);
  EXPECT_TRUE(text_png.Indexed);
  EXPECT_EQ(text_png.Pixels, text);
  PngContents second_png = ReadPng(out / "00000007.png");
  EXPECT_EQ(second_png.Width, 320u);
  EXPECT_TRUE(second_png.Indexed);  // 256 colours still fit a palette
  EXPECT_EQ(second_png.Pixels, second);
  EXPECT_EQ(ReadPng(out / "00000009.png").Pixels, first);
}

// A frame of pixels is held as palette indices until its worker encodes it
// (or whole, with more colours or bits beyond 24): the file is the one the
// encoder makes of the pixels themselves.
TEST(FrameWriter, AFrameOfPixelsIsTheFileTheEncoderMakesOfThem) {
  auto high_bits = Picture(720, 400, 16, 1);
  // One pixel with a bit above the 24 of colour is enough to make the whole frame differ from what
  // a 24-bit palette entry can hold.
  high_bits[5] |= 0x01000000;
  const std::vector<std::vector<uint32_t>> cases = {Picture(720, 400, 16, 0),
                                                    Picture(320, 200, 300, 0), high_bits};
  for (const auto& pixels : cases) {
    TempDirectory folder;
    const uint16_t width = pixels.size() == 720 * 400 ? 720 : 320;
    const uint16_t height = pixels.size() == 720 * 400 ? 400 : 200;
    {
      FrameWriter writer;
      ASSERT_EQ(writer.Open(folder.Path()), "");
      writer.Frame(FrameOf(1, true, width, height, pixels));
      ASSERT_EQ(writer.Finish(true), "");
    }
    std::ifstream file(folder.Path() / "00000001.png", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, EncodePng(width, height, pixels.data())) << width << " wide";
  }
}

TEST(FrameWriter, MoreThan256ColoursBecomeRgb) {
  TempDirectory folder;
  // One colour more than a palette can hold, the smallest count that must switch to RGB.
  const auto pixels = Picture(320, 200, 257, 3);
  {
    FrameWriter writer;
    ASSERT_EQ(writer.Open(folder.Path()), "");
    writer.Frame(FrameOf(0, true, 320, 200, pixels));
    ASSERT_EQ(writer.Finish(true), "");
  }
  PngContents png = ReadPng(folder.Path() / "00000000.png");
  EXPECT_FALSE(png.Indexed);
  EXPECT_EQ(png.Pixels, pixels);
}

TEST(FrameWriter, KeepsUpWithALongRunOfChangingFrames) {
  TempDirectory folder;
  FrameWriter writer;
  ASSERT_EQ(writer.Open(folder.Path()), "");
  std::vector<std::vector<uint32_t>> pictures;
  for (uint32_t i = 0; i < 100; ++i) pictures.push_back(Picture(320, 200, 200, i));
  // The frames are handed over with no pause, so they can come faster than they are encoded.
  // Finish has to wait for all of them, since the files are counted right after it.
  for (uint32_t i = 0; i < 100; ++i) writer.Frame(FrameOf(i, true, 320, 200, pictures[i]));
  ASSERT_EQ(writer.Finish(true), "");
  EXPECT_EQ(FilesIn(folder.Path()).size(), 100u);
  EXPECT_EQ(ReadPng(folder.Path() / "00000042.png").Pixels, pictures[42]);
}

TEST(FrameWriter, ReportsAFolderThatCannotBeMade) {
  TempDirectory folder;
  std::filesystem::path file = folder.Path() / "plain";
  // A plain file stands where a parent folder would be needed, so creating the folder fails
  // whatever the user's permissions.
  folder.Write("plain", {1});
  FrameWriter writer;
  std::string error = writer.Open(file / "frames");
  EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
}

}  // namespace

namespace {

// --scale: every frame, text or picture, as pixels or indices, onto the same
// 4:3 picture of square pixels, each output pixel the screen's pixel under it.
TEST(FrameWriter, ScaledFramesAreFourToThreeWithEveryPixelInPlace) {
  TempDirectory folder;
  const auto text = Picture(720, 400, 16, 0);
  const auto picture = Picture(320, 200, 200, 3);
  std::vector<uint8_t> indices(320 * 200);
  std::vector<uint32_t> palette(256);
  // 320 is not a multiple of 251, so each row starts 69 indices further on than the last, and a
  // pixel taken from the wrong row shows up.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 251);
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<uint32_t>(i * 0x030507) & 0xFFFFFF;
  {
    FrameWriter writer;
    // With a scale of 2 the 720-wide text doubles to 1440, and 1080 rows make that 4:3. The 320 by
    // 200 pictures grow to the same size, by 4.5 across and 5.4 down.
    ASSERT_EQ(writer.Open(folder.Path(), false, 2), "");
    writer.Frame(FrameOf(1, true, 720, 400, text));
    writer.Frame(FrameOf(2, true, 320, 200, picture));
    // This frame has no pixels, only indices and a palette, so it takes the writer's other way in.
    writer.Frame(VgaFrame{3, 0, true, 320, 200, nullptr, indices.data(), palette.data()});
    ASSERT_EQ(writer.Finish(true), "");
  }
  struct Case {
    uint64_t Number;
    uint32_t Width, Height;
    std::function<uint32_t(size_t)> At;  // the screen's pixel at an index
  };
  const Case cases[] = {
      {1, 720, 400, [&](size_t i) { return text[i]; }},
      {2, 320, 200, [&](size_t i) { return picture[i]; }},
      {3, 320, 200, [&](size_t i) { return palette[indices[i]]; }},
  };
  for (const Case& c : cases) {
    const PngContents png = ReadPng(folder.Path() / FrameWriter::FileName(c.Number));
    ASSERT_EQ(png.Width, 1440u) << c.Number;
    ASSERT_EQ(png.Height, 1080u) << c.Number;
    size_t wrong = 0;
    for (uint32_t y = 0; y < png.Height; ++y) {
      for (uint32_t x = 0; x < png.Width; ++x) {
        // Multiplying before dividing keeps the whole-number result exact to the pixel. For a 320
        // by 200 frame, output (1439, 1079) maps to column 319 of row 199, which is index 63999,
        // the last one.
        const size_t source = size_t{y * c.Height / png.Height} * c.Width + x * c.Width / png.Width;
        // Mismatches are counted and checked once, as an expectation for each of the 1555200
        // pixels could flood the log.
        wrong += png.Pixels[size_t{y} * png.Width + x] != c.At(source);
      }
    }
    EXPECT_EQ(wrong, 0u) << c.Number;
  }
}

}  // namespace
