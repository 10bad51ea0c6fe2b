// PNG files people exchange with the picture tools: read with their size
// checked from the header before anything is decoded, and written small.
// Every function returns empty or a one-line message.
#pragma once

#include <array>
#include <cstddef>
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
