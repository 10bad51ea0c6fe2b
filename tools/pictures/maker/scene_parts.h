// The parts of the dusk scene: the palette's ramps and the silhouettes.
#pragma once

#include <cstdint>
#include <vector>

#include "support/png_file.h"

namespace pictures::scene {

struct Ramp {
  uint8_t First;
  uint8_t Count;
};

constexpr uint8_t kBlack = 0;
constexpr Ramp kSilhouette = {1, 6};  // the crane and the trees, near black
constexpr uint8_t kDimStar = 14;
constexpr uint8_t kBrightStar = 15;
constexpr Ramp kSky = {16, 96};       // zenith to horizon
constexpr Ramp kSun = {112, 16};      // rim to core
constexpr Ramp kHills = {128, 32};    // far ridge, hazier towards the horizon
constexpr Ramp kLitRock = {160, 16};  // walls facing the sunset
constexpr Ramp kShadeRock = {176, 16};
constexpr Ramp kLedges = {192, 16};  // flat benches lit by the sky
constexpr Ramp kGround = {208, 16};  // the rim and the spoil heaps
constexpr Ramp kWater = {224, 32};   // the pool, reflecting the sky

// 256 entries in 6-bit DAC values.
std::vector<Rgb> DuskPalette();

// An ordered (4x4 Bayer) dither's threshold at (x, y), from 0 to 1.
double DitherThreshold(int x, int y);

// The entry of `ramp` at `level` from 0 (first) to 1 (last), with an
// ordered dither at (x, y) so that ramps show no bands.
uint8_t RampIndex(Ramp ramp, double level, int x, int y);

// The crane on the left rim and the trees on the ridge, in near black over
// whatever lies behind them.
void DrawSilhouettes(IndexedImage* image);

}  // namespace pictures::scene
