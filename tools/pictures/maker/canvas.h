// Filled shapes on a two-colour picture.
#pragma once

#include <utility>
#include <vector>

#include "pictures/bitmap.h"

namespace pictures {

// How a shape changes the pixels it covers.
enum class Ink { kDraw, kErase, kInvert };

struct Point {
  double X = 0;
  double Y = 0;
};

class Canvas {
 public:
  explicit Canvas(Bitmap* picture) : picture_(picture) {}

  void Rect(Ink ink, int x, int y, int width, int height);
  void Disc(Ink ink, int cx, int cy, int radius);
  // The band between radius - width and radius.
  void Ring(Ink ink, int cx, int cy, int radius, int width);
  // Filled by the even-odd rule, sampled at pixel centres.
  void Polygon(Ink ink, const std::vector<Point>& corners);
  void Line(Ink ink, Point from, Point to, double width);
  // A star of `points` tips at radius `outer` with notches at `inner`,
  // the first tip straight up.
  void Star(Ink ink, int cx, int cy, int outer, int inner, int points);
  // One pixel, for stamping text.
  void Pixel(Ink ink, int x, int y);

 private:
  // Pixels x0 .. x1 - 1 of row y.
  void Span(Ink ink, int y, int x0, int x1);
  Bitmap* picture_;
};

}  // namespace pictures
