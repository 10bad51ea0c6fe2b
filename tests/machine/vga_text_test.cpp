#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "machine/vga/text_font.h"
#include "machine/vga/vga.h"
#include "vga_fixture.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kGrey = 0xAAAAAA;

// A plain (not compressed) PSF1 font in which every glyph is empty except
// the ones given, each a single row pattern repeated in rows 0 to 15.
std::filesystem::path WriteFont(const std::string& name,
                                std::initializer_list<std::pair<uint8_t, uint8_t>> glyphs) {
  std::array<uint8_t, 4 + 256 * 16> bytes{0x36, 0x04, 0x00, 16};
  for (auto [glyph, row] : glyphs)
    for (int y = 0; y < 16; ++y) bytes[4 + glyph * 16 + y] = row;
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

// The first frame of a text screen with the given cells.
FrameLog::Kept Draw(const std::filesystem::path& font,
                    std::initializer_list<std::pair<uint8_t, uint8_t>> cells) {
  FrameLog log;
  Vga vga(&log, font);
  int column = 0;
  for (auto [character, attribute] : cells) vga.PutCell(2, column++, character, attribute, 0);
  vga.CatchUp(vga.NextRetraceStart(0));
  return log.Frames.at(0);
}

// The ninth column is background, except for C0h..DFh where it repeats the
// eighth; every glyph here has its eighth column set.
TEST(VgaText, NinthColumnRule) {
  const uint8_t kCharacters[] = {0xBF, 0xC0, 0xC4, 0xDF, 0xE0, 'A'};
  std::initializer_list<std::pair<uint8_t, uint8_t>> glyphs = {
      {0xBF, 0x01}, {0xC0, 0x01}, {0xC4, 0xFF}, {0xDF, 0x01}, {0xE0, 0x01}, {'A', 0x81}};
  const auto font = WriteFont("ninth.psf", glyphs);
  const auto frame = Draw(
      font, {{0xBF, 0x1E}, {0xC0, 0x1E}, {0xC4, 0x1E}, {0xDF, 0x1E}, {0xE0, 0x1E}, {'A', 0x1E}});
  const bool kRepeats[] = {false, true, true, true, false, false};
  for (int cell = 0; cell < 6; ++cell) {
    SCOPED_TRACE(int{kCharacters[cell]});
    const int x = cell * 9;
    const int y = 2 * 16 + 5;
    EXPECT_EQ(frame.Pixel(x + 7, y), kYellow);
    EXPECT_EQ(frame.Pixel(x + 8, y), kRepeats[cell] ? kYellow : kBlue);
  }
}

// A known glyph of the installed font, in its attribute colours.
TEST(VgaText, DrawsTheInstalledFont) {
  if (!std::filesystem::exists(kDefaultFontPath)) GTEST_SKIP() << "no " << kDefaultFontPath;
  const auto frame = Draw(kDefaultFontPath, {{'A', 0x1E}});
  // 'A' rows 2..11: 10 38 6C C6 C6 FE C6 C6 C6 C6, the rest empty.
  const uint8_t kRows[16] = {0,    0,    0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                             0xC6, 0xC6, 0xC6, 0xC6, 0,    0,    0,    0};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool on = x < 8 && (kRows[y] & (0x80 >> x));
      ASSERT_EQ(frame.Pixel(x, 32 + y), on ? kYellow : kBlue) << x << "," << y;
    }
  }
  EXPECT_EQ(frame.Pixel(9, 32), kBlack);  // the next cell, 0720h
}

// Light grey on black after power-on, blank cells black; bit 7 (blink) is
// shown steady with its background from bits 4..6.
TEST(VgaText, AttributeColours) {
  const auto font = WriteFont("solid.psf", {{0xDB, 0xFF}});
  const auto frame = Draw(font, {{0xDB, 0x07}, {' ', 0xC7}, {0xDB, 0x8E}});
  EXPECT_EQ(frame.Pixel(0, 32), kGrey);
  EXPECT_EQ(frame.Pixel(9, 32), 0xAA0000u);  // background 4 (red), blink bit ignored
  EXPECT_EQ(frame.Pixel(18, 32), kYellow);   // bright colours from DAC 38h..3Fh
  EXPECT_EQ(frame.Pixel(0, 0), kBlack);
  EXPECT_EQ(frame.Width, 720);
  EXPECT_EQ(frame.Height, 400);
}

// Without a font the cells show only their background, and the reason is
// printed once however many frames are drawn.
TEST(VgaText, MissingFontDrawsBlankCellsAndSaysSoOnce) {
  FrameLog log;
  ::testing::internal::CaptureStderr();
  Vga vga(&log, "/nonexistent/font.psf.gz");
  vga.PutCell(0, 0, 'A', 0x1F, 0);
  Time now = vga.NextRetraceStart(0);
  vga.CatchUp(now);
  vga.PutCell(0, 1, 'B', 0x2F, now + 1);
  vga.CatchUp(vga.NextRetraceStart(now));
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(log.Frames.size(), 2u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(log.Frames[0].Pixel(x, y), kBlue);
  EXPECT_EQ(log.Frames[1].Pixel(9, 0), 0x00AA00u);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find("/nonexistent/font.psf.gz"), std::string::npos);
}

// A file that is not an 8x16 PSF1 font is refused with its reason.
TEST(VgaText, RejectsOtherFiles) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "short.psf";
  std::ofstream(path, std::ios::binary).write("\x36\x04\x00\x10\x00", 5);
  TextFont font;
  EXPECT_NE(TextFont::Load(path, font).find("too short"), std::string::npos);
  const auto other = std::filesystem::path(::testing::TempDir()) / "other.psf";
  std::ofstream(other, std::ios::binary).write("\x72\xb5\x4a\x86", 4);
  EXPECT_NE(TextFont::Load(other, font).find("not an 8x16 PSF1"), std::string::npos);
}

// Scrolling moves every row up and blanks the bottom one.
TEST(VgaText, ScrollUp) {
  Vga vga(nullptr);
  vga.PutCell(1, 0, 'x', 0x07, 0);
  vga.PutCell(24, 79, 'y', 0x07, 0);
  vga.ScrollUp(0);
  EXPECT_EQ(vga.Cell(0, 0), 0x0700 | 'x');
  EXPECT_EQ(vga.Cell(23, 79), 0x0700 | 'y');
  EXPECT_EQ(vga.Cell(24, 79), 0x0720);
}

}  // namespace
