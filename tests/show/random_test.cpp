#include <gtest/gtest.h>

#include "show/show.h"

namespace {

// From seed 0: three results for 32, then three for 34.
TEST(NextRandom, KnownSequenceFromSeedZero) {
  RandomSeed = 0;
  const uint16_t kFor32[] = {0, 8, 13};
  const uint16_t kFor34[] = {16, 2, 21};
  for (uint16_t expected : kFor32) EXPECT_EQ(NextRandom(32), expected);
  for (uint16_t expected : kFor34) EXPECT_EQ(NextRandom(34), expected);
}

// Results stay below n; n = 0 gives 0 instead of dividing by zero.
TEST(NextRandom, RangeAndZero) {
  RandomSeed = 12345;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_LT(NextRandom(34), 34);
    EXPECT_LT(NextRandom(4), 4);
  }
  EXPECT_EQ(NextRandom(0), 0);
}

}  // namespace
