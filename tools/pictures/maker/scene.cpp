#include "pictures/maker/scene.h"

#include <algorithm>
#include <cmath>

#include "pictures/bitmap.h"
#include "pictures/layout.h"
#include "pictures/maker/scene_parts.h"

namespace pictures {
namespace {

using namespace scene;

// The lie of the land: the pit is a bowl of elliptical benches around a
// pool at the bottom of the screen, seen from its near rim at dusk.
constexpr int kHorizon = 118;  // lowest sky row
constexpr double kSunX = 186, kSunY = 104, kSunRadius = 15;
constexpr double kPitX = 160, kPitY = 198;             // the pool's centre
constexpr double kPitHalfWidth = 185, kPitDepth = 80;  // the rim's half axes
constexpr double kPoolRadius = 0.24;                   // of the rim's
constexpr int kBenches = 6;
constexpr double kLedgeShare = 0.22;  // of a bench's band, the flat part

uint32_t Hash(int x, int y, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               salt * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  return h ^ (h >> 15);
}

double Lattice(int x, int y, uint32_t salt) { return (Hash(x, y, salt) & 0xFFFF) / 65535.0; }

// Smooth value noise from 0 to 1 with features about `scale` pixels apart.
double Noise(double x, double y, double scale, uint32_t salt) {
  const double fx = x / scale, fy = y / scale;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double top = Lattice(ix, iy, salt) * (1 - sx) + Lattice(ix + 1, iy, salt) * sx;
  const double bottom = Lattice(ix, iy + 1, salt) * (1 - sx) + Lattice(ix + 1, iy + 1, salt) * sx;
  return top * (1 - sy) + bottom * sy;
}

double RockTexture(int x, int y) {
  return 0.6 * Noise(x, y, 9, 1) + 0.4 * Noise(x, y * 3, 3, 2) - 0.5;
}

double RidgeY(int x) {
  return 112 - 22 * Noise(x, 0, 90, 3) - 6 * Noise(x, 0, 23, 4) - 2 * Noise(x, 0, 5, 5);
}

uint8_t Sky(int x, int y) {
  const double height = std::clamp(static_cast<double>(y) / kHorizon, 0.0, 1.0);
  const double dx = x - kSunX, dy = (y - kSunY) * 1.6;
  const double glow = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / 130);
  double level = std::pow(height, 1.5) + 0.35 * glow * glow;
  const bool star = y < 70 && Hash(x, y, 6) % 600 == 0 && level < 0.45;
  if (star) return Hash(x, y, 7) % 3 == 0 ? kBrightStar : kDimStar;
  return RampIndex(kSky, level, x, y);
}

std::optional<uint8_t> Sun(int x, int y) {
  const double dx = x - kSunX, dy = y - kSunY;
  const double distance = std::sqrt(dx * dx + dy * dy);
  if (distance > kSunRadius) return std::nullopt;
  return RampIndex(kSun, 1 - std::pow(distance / kSunRadius, 3), x, y);
}

uint8_t Hills(int x, int y) {
  const double haze = (y - RidgeY(x)) / 30;
  return RampIndex(kHills, 0.35 + 0.5 * std::clamp(haze, 0.0, 1.0) + 0.15 * RockTexture(x, y), x,
                   y);
}

// How far out from the pool a point lies: 0 at the centre, 1 on the rim.
double PitRadius(int x, int y) {
  const double dx = (x - kPitX) / kPitHalfWidth, dy = (y - kPitY) / kPitDepth;
  return std::sqrt(dx * dx + dy * dy);
}

// A bench: its flat ledge lit by the sky, then the rock face below it. The
// faces on the left look towards the sunset and glow; those on the right
// are in shade.
uint8_t Bench(int x, int y, double radius) {
  const double band = (radius - kPoolRadius) / (1 - kPoolRadius) * kBenches;
  const double within = band - std::floor(band);
  const double texture = RockTexture(x, y);
  if (within > 1 - kLedgeShare) return RampIndex(kLedges, 0.45 + 0.6 * texture, x, y);
  const double facing = (kPitX - x) / kPitHalfWidth;  // -1 right .. 1 left
  const double strata = Noise(x, band * 40, 6, 8) > 0.72 ? 0.12 : 0;
  const double fall = 0.25 * within;  // darker towards the foot of the face
  // Lit and shaded rock mix through a dither where the faces turn away.
  const double lit_share = std::clamp((facing + 0.5) / 0.55, 0.0, 1.0);
  if (lit_share > DitherThreshold(x + 1, y + 2)) {
    return RampIndex(kLitRock, 0.25 + 0.8 * facing + fall - strata + 0.7 * texture, x, y);
  }
  return RampIndex(kShadeRock, 0.55 + 0.5 * facing + fall - strata + 0.6 * texture, x, y);
}

uint8_t Water(int x, int y) {
  const int depth = y - static_cast<int>(kPitY - kPitDepth * kPoolRadius);
  const double ripple = 0.12 * (Noise(x * 0.3, y, 2, 9) - 0.5);
  double level = 0.9 - depth / 22.0 + ripple;
  const bool sun_streak = std::abs(x - kSunX + 3 * std::sin(y * 1.7)) < 5 - depth * 0.2;
  if (sun_streak && Hash(x, y, 10) % 3 != 0) level = 1;
  return RampIndex(kWater, level, x, y);
}

uint8_t Ground(int x, int y) {
  const double heap = std::max(0.0, 1 - std::abs(x - 292) / 26.0) * 14;  // spoil heap on the right
  const bool on_heap = y >= kHorizon + 2 - heap;
  const double light = on_heap ? 0.35 + 0.3 * (x < 292) : 0.2 + 0.15 * (y - kHorizon) / 20.0;
  return RampIndex(kGround, light + 0.6 * RockTexture(x, y), x, y);
}

uint8_t Land(int x, int y) {
  if (y < kHorizon + 2 || y < RidgeY(x) + 16) return Hills(x, y);
  const double radius = PitRadius(x, y);
  if (radius > 1) return Ground(x, y);
  return radius < kPoolRadius ? Water(x, y) : Bench(x, y, radius);
}

uint8_t Backdrop(int x, int y) {
  if (y < RidgeY(x) && y <= kHorizon) {
    if (const std::optional<uint8_t> sun = Sun(x, y)) return *sun;
    return Sky(x, y);
  }
  return Land(x, y);
}

}  // namespace

IndexedImage RenderDuskQuarry() {
  IndexedImage image;
  image.Width = kScreenWidth;
  image.Height = kScreenHeight;
  image.Indices.resize(kScreenPixels);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      image.Indices[static_cast<size_t>(y * kScreenWidth + x)] = Backdrop(x, y);
    }
  }
  DrawSilhouettes(&image);
  for (const Rgb& dac : DuskPalette()) {
    image.Palette.push_back(
        {EightBitFromDac(dac[0]), EightBitFromDac(dac[1]), EightBitFromDac(dac[2])});
  }
  return image;
}

}  // namespace pictures
