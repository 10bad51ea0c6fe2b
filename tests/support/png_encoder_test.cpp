#include "support/png_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Picture {
  uint16_t Width, Height;
  size_t Colours;
  int Kind;  // 0 flat runs, 1 noise, 2 stripes
};

std::vector<uint8_t> Indices(const Picture& p) {
  std::vector<uint8_t> indices(size_t{p.Width} * p.Height);
  uint32_t seed = 12345;
  for (size_t i = 0; i < indices.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const size_t x = i % p.Width, y = i / p.Width;
    const size_t value = p.Kind == 0 ? (x / 37 + y / 23) : p.Kind == 1 ? seed >> 16 : x * 7 + y;
    indices[i] = static_cast<uint8_t>(value % p.Colours);
  }
  return indices;
}

// The frames' PNGs put together with zlib alone must be libpng's bytes: the
// recorder's frame files are pinned byte for byte. Sizes on both sides of
// where libpng narrows zlib's window, several IDAT chunks or one, a last
// chunk of any length, palettes short and full, rows that fill zlib's input
// exactly or run past it.
TEST(PngEncoder, FramesByHandAreLibpngsBytes) {
  const Picture pictures[] = {{1, 1, 1, 0},      {16, 16, 2, 1},     {127, 128, 16, 2},
                              {128, 128, 16, 2}, {320, 200, 256, 0}, {320, 200, 256, 1},
                              {320, 200, 3, 2},  {720, 400, 16, 0},  {300, 7, 200, 1},
                              {16383, 3, 16, 1}, {40000, 2, 7, 2}};
  std::vector<uint32_t> colours(256);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i * 0x010203u);
  for (const Picture& p : pictures) {
    const std::vector<uint8_t> indices = Indices(p);
    const auto ours =
        EncodePalettedPng(p.Width, p.Height, indices.data(), colours.data(), p.Colours);
    const auto libpng =
        EncodePalettedPngWithLibpng(p.Width, p.Height, indices.data(), colours.data(), p.Colours);
    ASSERT_FALSE(libpng.empty());
    EXPECT_EQ(ours, libpng) << p.Width << "x" << p.Height << ", " << p.Colours << " colours";
  }
}

// One compression of the indices serves any palette.
TEST(PngEncoder, CompressedIndicesServeEveryPalette) {
  const Picture p{320, 200, 256, 0};
  const std::vector<uint8_t> indices = Indices(p);
  const std::vector<uint8_t> compressed = CompressFrameIndices(p.Width, p.Height, indices.data());
  ASSERT_FALSE(compressed.empty());
  for (uint32_t tint : {0x000000u, 0x3F0000u, 0x00FF10u}) {
    std::vector<uint32_t> colours(256);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i) ^ tint;
    EXPECT_EQ(PalettedPngFromCompressed(p.Width, p.Height, colours.data(), 256, compressed),
              EncodePalettedPngWithLibpng(p.Width, p.Height, indices.data(), colours.data(), 256));
  }
}

}  // namespace
