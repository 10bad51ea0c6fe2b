#include "machine/vga/text_font.h"

#if __has_include(<zlib.h>)
#include <zlib.h>
#define QUARRYTONE_FONT_ZLIB 1
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// PSF1 header: magic 36h 04h, mode byte, bytes per glyph.
constexpr uint8_t kPsf1Magic0 = 0x36;
constexpr uint8_t kPsf1Magic1 = 0x04;
constexpr size_t kPsf1HeaderSize = 4;
constexpr size_t kReadLimit = 1 << 20;  // far above any PSF1 file; stops a runaway stream

#ifdef QUARRYTONE_FONT_ZLIB
// Reads the whole file through zlib, which passes plain files through as they are.
std::string ReadAll(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot open " + path.string();
  uint8_t chunk[4096];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0 && bytes.size() < kReadLimit)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = got < 0;
  gzclose(file);
  return failed ? "cannot read " + path.string() : std::string();
}
#else
// Where there is no zlib (the web page, which ships the font unpacked), plain files only.
std::string ReadAll(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot open " + path.string();
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (bytes.size() > kReadLimit) bytes.resize(kReadLimit);
  return file.bad() ? "cannot read " + path.string() : std::string();
}
#endif

}  // namespace

std::string TextFont::Load(const std::filesystem::path& path, TextFont& font) {
  std::vector<uint8_t> bytes;
  if (std::string error = ReadAll(path, bytes); !error.empty()) return error;
  const bool psf1 =
      bytes.size() >= kPsf1HeaderSize && bytes[0] == kPsf1Magic0 && bytes[1] == kPsf1Magic1;
  if (!psf1 || bytes[3] != kHeight) return path.string() + " is not an 8x16 PSF1 font";
  if (bytes.size() < kPsf1HeaderSize + kGlyphs * kHeight)
    return path.string() + " is too short for 256 glyphs";
  std::copy_n(bytes.begin() + kPsf1HeaderSize, kGlyphs * kHeight, font.rows_.begin());
  return {};
}

TextFont TextFont::FromRows(const std::array<uint8_t, kGlyphs * kHeight>& rows) {
  TextFont font;
  font.rows_ = rows;
  return font;
}
