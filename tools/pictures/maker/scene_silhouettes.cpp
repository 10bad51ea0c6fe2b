/*
 * Draws eight trees and then a crane over an already painted backdrop, by overwriting palette
 * indices. Each tree finds its own footing by scanning its column down through the sky colours, so
 * the backdrop has to be complete first. All shapes come down to Line and Plot, and Plot drops
 * whatever falls outside the screen.
 */
#include <cstdlib>

#include "pictures/bitmap.h"
#include "pictures/maker/scene_parts.h"

namespace pictures::scene {
namespace {

constexpr uint8_t kCraneInk = kSilhouette.First + 1;
constexpr uint8_t kTreeInk = kSilhouette.First + 3;

void Plot(IndexedImage* image, int x, int y, uint8_t index) {
  if (Bitmap::Inside(x, y)) image->Indices[static_cast<size_t>(y * kScreenWidth + x)] = index;
}

// Bresenham's line in integers: error tracks the distance from the true line, and one pass may
// step in x, in y or in both. Both end points are drawn, and equal ends give one pixel.
void Line(IndexedImage* image, int x0, int y0, int x1, int y1, uint8_t index) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  for (int error = dx + dy;;) {
    Plot(image, x0, y0, index);
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x0 += sx;
    if (twice <= dx) error += dx, y0 += sy;
  }
}

// Width must be at least 1, because Line includes both of its ends.
void Block(IndexedImage* image, int x, int y, int width, int height, uint8_t index) {
  for (int row = y; row < y + height; ++row) Line(image, x, row, x + width - 1, row, index);
}

// A lattice: two chords with zigzag bracing between them.
void Lattice(IndexedImage* image, int ax0, int ay0, int ax1, int ay1, int bx0, int by0, int bx1,
             int by1, int bays) {
  Line(image, ax0, ay0, ax1, ay1, kCraneInk);
  Line(image, bx0, by0, bx1, by1, kCraneInk);
  for (int i = 0; i < bays; ++i) {
    // Brace i runs from i / bays along the first chord to (i + 1) / bays along the second. The
    // mast's first one goes from (17, 134) to (28, 126).
    const int a_x = ax0 + (ax1 - ax0) * i / bays, a_y = ay0 + (ay1 - ay0) * i / bays;
    const int b_x = bx0 + (bx1 - bx0) * (i + 1) / bays, b_y = by0 + (by1 - by0) * (i + 1) / bays;
    Line(image, a_x, a_y, b_x, b_y, kCraneInk);
  }
}

void Crane(IndexedImage* image) {
  Lattice(image, 17, 134, 21, 60, 28, 134, 25, 60, 9);   // mast
  Lattice(image, 25, 58, 124, 63, 25, 63, 124, 65, 14);  // jib
  Lattice(image, 21, 58, 2, 60, 21, 63, 2, 63, 3);       // counter-jib
  Block(image, 2, 63, 9, 6, kCraneInk);                  // counterweight
  Block(image, 20, 56, 6, 8, kCraneInk);                 // cab
  Line(image, 23, 44, 23, 56, kCraneInk);                // peak
  Line(image, 23, 44, 124, 62, kCraneInk);               // ties
  Line(image, 23, 44, 3, 59, kCraneInk);
  Line(image, 96, 65, 96, 101, kCraneInk);  // hoist rope
  Block(image, 93, 101, 7, 5, kCraneInk);
  Line(image, 95, 106, 95, 108, kCraneInk);
  Line(image, 95, 108, 97, 108, kCraneInk);
}

// Tests by palette index, not colour. The range runs from the start of kSky to the end of kSun, so
// it holds only while those two ramps are neighbours.
bool IsSky(uint8_t index) {
  return index == kDimStar || index == kBrightStar ||
         (index >= kSky.First && index < kSun.First + kSun.Count);
}

// Anything that is not sky counts as land, including ink drawn earlier. A column of nothing but
// sky gives the bottom row.
int LandTop(const IndexedImage& image, int x) {
  int y = 0;
  while (y < kScreenHeight - 1 && IsSky(image.Indices[static_cast<size_t>(y * kScreenWidth + x)]))
    ++y;
  return y;
}

void Tree(IndexedImage* image, int x, int height) {
  // Two rows below the skyline, so that the foot is sunk into the land.
  const int base = LandTop(*image, x) + 2;
  for (int row = 0; row < height; ++row) {
    // The half width grows by 3 pixels in 8 rows, and every fourth row counted from the foot juts
    // out by one more. In a tree 11 high, row 7 reaches 4 pixels to each side and row 8 only 3,
    // which gives the ragged outline.
    const int half = (row + 2) * 3 / 8 + ((height - row) % 4 == 0 ? 1 : 0);
    Line(image, x - half, base - height + row, x + half, base - height + row, kTreeInk);
  }
  Line(image, x, base, x, base + 2, kTreeInk);
}

}  // namespace

void DrawSilhouettes(IndexedImage* image) {
  constexpr int kTrees[][2] = {{58, 11},  {66, 15},  {73, 9},  {82, 13},
                               {250, 10}, {262, 14}, {271, 8}, {305, 12}};
  for (const auto& tree : kTrees) Tree(image, tree[0], tree[1]);
  Crane(image);  // after the trees, which stand on the land and not on the jib
}

}  // namespace pictures::scene
