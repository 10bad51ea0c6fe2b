/*
 * Builds the scene's 256-colour palette and picks entries from it. DuskPalette starts all black
 * and lets FillRamp blend each ramp from a few key colours. RampIndex then turns a brightness into
 * an entry of one ramp, with DitherThreshold deciding between the two nearest entries. Both sides
 * share the Ramp constants, so moving a ramp there moves its colours and its users together.
 */
#include <algorithm>
#include <cmath>

#include "pictures/maker/scene_parts.h"

namespace pictures::scene {
namespace {

struct Key {
  int At;  // position within the ramp
  Rgb Colour;
};

// Fills ramp entries by straight lines between the keys, in DAC values.
void FillRamp(std::vector<Rgb>* palette, Ramp ramp, const std::vector<Key>& keys) {
  for (int i = 0; i < ramp.Count; ++i) {
    // Finds the pair of keys around i and stops at the last pair. For the sky's entry 40 these are
    // the keys at 30 and 55, so t is 10 of 25 and red is (9 * 15 + 27 * 10 + 12) / 25 = 16.
    size_t k = 0;
    while (k + 2 < keys.size() && keys[k + 1].At <= i) ++k;
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    const int span = std::max(1, b.At - a.At);
    const int t = std::clamp(i - a.At, 0, span);
    Rgb colour;
    for (size_t c = 0; c < 3; ++c) {
      colour[c] =
          static_cast<uint8_t>((a.Colour[c] * (span - t) + b.Colour[c] * t + span / 2) / span);
    }
    (*palette)[static_cast<size_t>(ramp.First + i)] = colour;
  }
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

std::vector<Rgb> DuskPalette() {
  // Entries outside the ramps and the two stars, such as 0 and 7 to 13, stay black.
  std::vector<Rgb> palette(256, Rgb{0, 0, 0});
  FillRamp(&palette, kSilhouette, {{0, {1, 0, 2}}, {5, {5, 3, 7}}});
  palette[kDimStar] = {36, 36, 44};
  palette[kBrightStar] = {60, 60, 63};
  FillRamp(&palette, kSky,
           {{0, {1, 1, 8}},
            {30, {9, 4, 22}},
            {55, {27, 8, 29}},
            {72, {45, 13, 23}},
            {86, {60, 29, 12}},
            {95, {63, 47, 21}}});
  FillRamp(&palette, kSun, {{0, {63, 42, 14}}, {15, {63, 62, 48}}});
  FillRamp(&palette, kHills, {{0, {6, 3, 12}}, {31, {24, 11, 24}}});
  FillRamp(&palette, kLitRock, {{0, {13, 6, 6}}, {15, {55, 30, 15}}});
  FillRamp(&palette, kShadeRock, {{0, {3, 2, 6}}, {15, {19, 12, 20}}});
  FillRamp(&palette, kLedges, {{0, {9, 6, 15}}, {15, {36, 25, 37}}});
  FillRamp(&palette, kGround, {{0, {5, 3, 5}}, {15, {25, 15, 13}}});
  FillRamp(&palette, kWater,
           {{0, {1, 2, 9}}, {12, {12, 6, 22}}, {24, {38, 14, 20}}, {31, {58, 36, 16}}});
  return palette;
}

// The half step keeps the result strictly between 0 and 1, from 0.03125 to 0.96875, so a
// whole-numbered level is never dithered.
double DitherThreshold(int x, int y) { return (kBayer[y & 3][x & 3] + 0.5) / 16.0; }

uint8_t RampIndex(Ramp ramp, double level, int x, int y) {
  const double scaled = std::clamp(level, 0.0, 1.0) * (ramp.Count - 1);
  const double threshold = DitherThreshold(x, y);
  const int step = static_cast<int>(scaled) + (scaled - std::floor(scaled) > threshold ? 1 : 0);
  return static_cast<uint8_t>(ramp.First + std::min<int>(step, ramp.Count - 1));
}

}  // namespace pictures::scene
