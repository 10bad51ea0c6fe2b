/*
 * Rasterises filled shapes into a Bitmap, one horizontal span at a time. Rectangles, discs and
 * rings work out their spans directly, while lines and stars build corner lists and leave the
 * filling to Polygon. Pixel applies the ink at the end of each path. A single shape visits a pixel
 * at most once, which inverting depends on: a second visit would undo the first.
 */
#include "pictures/maker/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {
namespace {

// The half-width of a disc's row: the widest dx with dx² + dy² ≤ r² + r,
// which rounds the outline the way a person expects.
int HalfWidth(int radius, int dy) {
  // For radius 3 the limit is 12 at dy 0, giving 3, and 3 at dy 3, giving 1, so the outermost row
  // is three pixels wide. A negative limit means the row misses the disc. The loops after the
  // square root correct any floating-point rounding.
  const int limit = radius * radius + radius - dy * dy;
  if (limit < 0) return -1;
  int dx = static_cast<int>(std::sqrt(static_cast<double>(limit)));
  while ((dx + 1) * (dx + 1) <= limit) ++dx;
  while (dx * dx > limit) --dx;
  return dx;
}

}  // namespace

void Canvas::Pixel(Ink ink, int x, int y) {
  switch (ink) {
    case Ink::kDraw:
      picture_->Set(x, y, true);
      break;
    case Ink::kErase:
      picture_->Set(x, y, false);
      break;
    case Ink::kInvert:
      picture_->Set(x, y, !picture_->At(x, y));
      break;
  }
}

void Canvas::Span(Ink ink, int y, int x0, int x1) {
  // Clipping here keeps the loop short for shapes far larger than the screen.
  if (y < 0 || y >= kScreenHeight) return;
  for (int x = std::max(x0, 0); x < std::min(x1, kScreenWidth); ++x) Pixel(ink, x, y);
}

void Canvas::Rect(Ink ink, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row) Span(ink, row, x, x + width);
}

void Canvas::Disc(Ink ink, int cx, int cy, int radius) {
  for (int dy = -radius; dy <= radius; ++dy) {
    const int dx = HalfWidth(radius, dy);
    if (dx >= 0) Span(ink, cy + dy, cx - dx, cx + dx + 1);
  }
}

void Canvas::Ring(Ink ink, int cx, int cy, int radius, int width) {
  // A width above the radius makes this negative, and the ring becomes a full disc.
  const int inner = radius - width;
  for (int dy = -radius; dy <= radius; ++dy) {
    const int outer_dx = HalfWidth(radius, dy);
    const int inner_dx = inner >= 0 ? HalfWidth(inner, dy) : -1;
    if (outer_dx < 0) continue;
    if (inner_dx < 0) {
      Span(ink, cy + dy, cx - outer_dx, cx + outer_dx + 1);
      continue;
    }
    // The hole spans cx - inner_dx to cx + inner_dx inclusive. Radius 5 and width 2 at dy 0 give
    // half-widths 5 and 3, painting cx - 5, cx - 4, cx + 4 and cx + 5.
    Span(ink, cy + dy, cx - outer_dx, cx - inner_dx);
    Span(ink, cy + dy, cx + inner_dx + 1, cx + outer_dx + 1);
  }
}

void Canvas::Polygon(Ink ink, const std::vector<Point>& corners) {
  if (corners.size() < 3) return;
  for (int y = 0; y < kScreenHeight; ++y) {
    const double sample = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % corners.size()];
      // Skips edges that do not cross the sample line, horizontal ones included, so the division
      // below never sees equal Y values. Counting a corner on the line as above it keeps the
      // number of crossings even.
      if ((a.Y <= sample) == (b.Y <= sample)) continue;
      crossings.push_back(a.X + (sample - a.Y) * (b.X - a.X) / (b.Y - a.Y));
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit: 2.0 and 5.0 fill pixels 2, 3 and 4.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixel x is inside when its centre x + 0.5 lies between the crossings.
      Span(ink, y, static_cast<int>(std::ceil(crossings[i] - 0.5)),
           static_cast<int>(std::ceil(crossings[i + 1] - 0.5)));
    }
  }
}

void Canvas::Line(Ink ink, Point from, Point to, double width) {
  const double dx = to.X - from.X;
  const double dy = to.Y - from.Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Without a direction there is no normal to divide out, so nothing is drawn.
  if (length == 0) return;
  // (nx, ny) is perpendicular to the line and half its width long. A horizontal line of width 4
  // gets corners 2 above and 2 below it.
  const double nx = -dy / length * width / 2;
  const double ny = dx / length * width / 2;
  Polygon(ink, {{from.X + nx, from.Y + ny},
                {to.X + nx, to.Y + ny},
                {to.X - nx, to.Y - ny},
                {from.X - nx, from.Y - ny}});
}

void Canvas::Star(Ink ink, int cx, int cy, int outer, int inner, int points) {
  std::vector<Point> corners;
  for (int i = 0; i < points * 2; ++i) {
    // Even steps are tips and odd ones notches; five points make ten corners 36 degrees apart. Y
    // grows downwards, so subtracting the cosine puts angle 0 at the top.
    const double angle = std::numbers::pi * i / points;
    const double radius = i % 2 == 0 ? outer : inner;
    corners.push_back({cx + radius * std::sin(angle), cy - radius * std::cos(angle)});
  }
  Polygon(ink, corners);
}

}  // namespace pictures
