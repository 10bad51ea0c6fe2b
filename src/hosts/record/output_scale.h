// --scale: frames and video enlarged onto a 4:3 picture of square pixels,
// N times 720x540, each of the screen's pixels drawn as whole output pixels
// (nearest, no smoothing: the block sizes differ by at most one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OutputSize {
  uint16_t Width, Height;
};

constexpr uint32_t kMostScale = 6;  // 4320x3240: beyond it the video's encoder refuses

constexpr OutputSize ScaledSize(uint32_t scale) {
  return {static_cast<uint16_t>(720 * scale), static_cast<uint16_t>(540 * scale)};
}

// `source` (width x height) drawn onto `size`, each output pixel the source
// pixel under its top left corner.
template <typename Pixel>
void ScaleNearest(const Pixel* source, uint16_t width, uint16_t height, OutputSize size,
                  std::vector<Pixel>& out) {
  out.resize(size_t{size.Width} * size.Height);
  std::vector<uint32_t> columns(size.Width);
  for (uint32_t x = 0; x < size.Width; ++x) columns[x] = x * width / size.Width;
  for (uint32_t y = 0; y < size.Height; ++y) {
    const Pixel* row = source + size_t{y * height / size.Height} * width;
    Pixel* to = out.data() + size_t{y} * size.Width;
    for (uint32_t x = 0; x < size.Width; ++x) to[x] = row[columns[x]];
  }
}
