#include "show/show.h"

namespace {
constexpr uint32_t kMultiplier = 134775813;  // 08088405h
}

// n = 0 would divide by zero; it gives 0.
uint16_t NextRandom(uint16_t n) {
  RandomSeed = RandomSeed * kMultiplier + 1;
  if (n == 0) return 0;
  return static_cast<uint16_t>((RandomSeed >> 16) % n);
}
