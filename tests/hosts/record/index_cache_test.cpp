#include "hosts/record/index_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/png_encoder.h"

namespace {

constexpr uint16_t kWidth = 320, kHeight = 200;

std::vector<uint8_t> Picture(uint32_t seed) {
  std::vector<uint8_t> indices(size_t{kWidth} * kHeight);
  for (size_t i = 0; i < indices.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    indices[i] = static_cast<uint8_t>(seed >> 24);
  }
  return indices;
}

// A picture that comes back gets the compression it had; one differing in a
// single index gets its own; and what is kept stays within its bound.
TEST(CompressedIndexCache, APictureThatComesBackIsCompressedOnce) {
  CompressedIndexCache cache(200 * 1024);  // three of these noisy pictures
  const std::vector<uint8_t> first = Picture(1);
  std::vector<uint8_t> almost = first;
  almost[size_t{kWidth} * kHeight - 1] ^= 1;
  const auto a = cache.Compressed(kWidth, kHeight, first.data());
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, CompressFrameIndices(kWidth, kHeight, first.data()));
  const auto b = cache.Compressed(kWidth, kHeight, almost.data());
  EXPECT_EQ(*b, CompressFrameIndices(kWidth, kHeight, almost.data()));
  EXPECT_NE(*a, *b);
  EXPECT_EQ(cache.Compressed(kWidth, kHeight, first.data()), a);  // the very bytes, shared
  // The same indices as another size are another picture.
  EXPECT_NE(cache.Compressed(kHeight, kWidth, first.data()), a);
  for (uint32_t seed = 2; seed < 8; ++seed) {
    const std::vector<uint8_t> other = Picture(seed);
    cache.Compressed(kWidth, kHeight, other.data());
  }
  const auto again = cache.Compressed(kWidth, kHeight, first.data());
  EXPECT_NE(again, a);  // long gone from the cache: compressed anew, the same bytes
  EXPECT_EQ(*again, *a);
}

}  // namespace
