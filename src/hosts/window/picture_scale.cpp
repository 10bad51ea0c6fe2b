#include "hosts/window/picture_scale.h"

#include <algorithm>

namespace {

// The width of a 4:3 picture of the given height, to the nearest pixel.
int FourThirdsWidth(int height) { return (4 * height + 1) / 3; }

// The largest height of a 4:3 picture that fits the window.
int FittingHeight(PixelSize window) { return std::min(window.Height, window.Width * 3 / 4); }

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

int PictureHeight(PixelSize source, PixelSize window) {
  const int fit = FittingHeight(window);
  const int whole = fit / source.Height;
  if (whole >= 1 && FourThirdsWidth(whole * source.Height) >= source.Width) {
    return whole * source.Height;
  }
  return fit;
}

}  // namespace

PictureScale ChoosePictureScale(PixelSize source, PixelSize window) {
  PictureScale scale;
  if (source.Width <= 0 || source.Height <= 0 || FittingHeight(window) <= 0) {
    scale.Picture = {0, 0, 0, 0};
    return scale;
  }
  const int height = PictureHeight(source, window);
  const int width = FourThirdsWidth(height);
  scale.Picture = {(window.Width - width) / 2, (window.Height - height) / 2, width, height};
  scale.PrescaleX = std::max(1, CeilDiv(width, source.Width));
  scale.PrescaleY = std::max(1, CeilDiv(height, source.Height));
  scale.Exact =
      width == source.Width * scale.PrescaleX && height == source.Height * scale.PrescaleY;
  return scale;
}

PixelSize InitialWindowSize(PixelSize usable) {
  constexpr PixelSize kUnknownDisplay = {1067, 800};
  constexpr int kBothModesWhole = 400;  // a multiple of 200 and of 400 lines
  if (usable.Width <= 0 || usable.Height <= 0) return kUnknownDisplay;
  // Room for the window's frame and the desktop's panels.
  const PixelSize room = {usable.Width * 9 / 10, usable.Height * 9 / 10};
  const int fit = std::max(FittingHeight(room), 240);
  const int whole = fit / kBothModesWhole * kBothModesWhole;
  const int height = whole >= 2 * kBothModesWhole ? whole : fit;
  return {FourThirdsWidth(height), height};
}
