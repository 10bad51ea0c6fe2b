// PNG files, the one wrapper of libpng here: the recorder's frames, written
// for speed (compression level 1), and the pictures people exchange with the
// picture tools, written small and read with their size checked first.
// Every function returns empty or a one-line message.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<Rgb> Pixels;  // rows from the top, each from the left
};

struct IndexedImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Indices;  // rows from the top, each from the left
  std::vector<Rgb> Palette;      // as the file has it, up to 256 entries
};

// The largest picture a reader takes, checked from the file's header before
// anything is decoded, and the largest file.
struct PngLimits {
  int MostWidth = 4096;
  int MostHeight = 4096;
};
constexpr size_t kMostPngFileBytes = 16 << 20;

// Any PNG as 8-bit colours (transparency composited on black).
std::string ReadRgbPng(const std::filesystem::path& path, const PngLimits& limits, RgbImage& image);
// A palette PNG with its indices and palette exactly as stored; any other
// kind of PNG is refused.
std::string ReadIndexedPng(const std::filesystem::path& path, const PngLimits& limits,
                           IndexedImage& image);
// A palette PNG with the fewest bits per pixel its palette allows, at full
// compression, moved into place once complete.
std::string WritePalettePng(const std::filesystem::path& path, const IndexedImage& image);

// Writes Width x Height pixels (0x00RRGGBB, top row first) as an 8-bit
// indexed PNG when they hold at most 256 colours (the palette in order of
// first appearance), else as 8-bit RGB. Returns empty or a one-line message.
std::string WritePng(const std::filesystem::path& path, uint16_t width, uint16_t height,
                     const uint32_t* pixels);

// Writes Width x Height palette indices with their 256 colours (0x00RRGGBB)
// as an 8-bit indexed PNG. Returns empty or a one-line message.
std::string WriteIndexedPng(const std::filesystem::path& path, uint16_t width, uint16_t height,
                            const uint8_t* indices, const uint32_t* colours);

// The same pictures as a PNG file's bytes, encoded in memory; empty when
// encoding fails.
std::vector<uint8_t> EncodePng(uint16_t width, uint16_t height, const uint32_t* pixels);
std::vector<uint8_t> EncodeIndexedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                      const uint32_t* colours);
// The pixels as palette indices and the colours they stand for (0x00RRGGBB),
// in order of first appearance, as WritePng finds them; false when there are
// more than 256 colours.
bool IndexPixels(const uint32_t* pixels, size_t count, std::vector<uint8_t>& indices,
                 std::vector<uint32_t>& colours);
// Indices with their `count` colours as an 8-bit indexed PNG: for what
// IndexPixels made of some pixels, the same bytes as EncodePng of them.
std::vector<uint8_t> EncodePalettedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                       const uint32_t* colours, size_t count);
// Writes encoded bytes as the file `path`, moved into place once complete.
std::string WritePngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png);
// The same as a new file in a folder of one's own, written under its name.
std::string WriteNewPngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png);
