// Reading and writing the PNG files the picture tools exchange with people.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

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

// Any PNG as 8-bit colours (transparency composited on black). On failure
// returns nothing and sets *error to a one-line reason.
std::optional<RgbImage> ReadRgbPng(const std::filesystem::path& path, std::string* error);

// A palette PNG with its indices and palette exactly as stored; any other
// kind of PNG is refused.
std::optional<IndexedImage> ReadIndexedPng(const std::filesystem::path& path, std::string* error);

// Writes a palette PNG with the fewest bits per pixel its palette allows.
bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image,
                     std::string* error);

}  // namespace pictures
