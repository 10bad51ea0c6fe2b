// The 8x16 code page 437 font the text screen is drawn with, read from a
// PSF1 file (gzip-compressed or plain) at run time. docs/hardware.md, "The
// VGA".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

constexpr const char* kDefaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

class TextFont {
 public:
  static constexpr int kGlyphs = 256;
  static constexpr int kHeight = 16;

  // Reads the font into `font`; returns a one-line reason where the file is
  // no such font, empty when it was read.
  static std::string Load(const std::filesystem::path& path, TextFont& font);
  // A font built in memory (tests): kGlyphs * kHeight rows, bit 7 leftmost.
  static TextFont FromRows(const std::array<uint8_t, kGlyphs * kHeight>& rows);

  // Row `row` of glyph `glyph`: bit 7 is the leftmost of the 8 pixels.
  uint8_t Row(uint8_t glyph, int row) const { return rows_[glyph * kHeight + row]; }

 private:
  std::array<uint8_t, kGlyphs * kHeight> rows_{};
};
