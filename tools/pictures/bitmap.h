// A two-colour picture the size of the mode 13h screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "show/picture_format.h"

namespace pictures {

using ::kScreenHeight;
using ::kScreenPixels;
using ::kScreenWidth;

// One byte per pixel in screen order: 0 background, 1 foreground.
struct Bitmap {
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(kScreenPixels, 0);

  bool At(int x, int y) const {
    return Inside(x, y) && Pixels[static_cast<size_t>(y * kScreenWidth + x)] != 0;
  }
  // Points off the screen are ignored, so shapes may overhang the edges.
  void Set(int x, int y, bool on) {
    if (Inside(x, y)) Pixels[static_cast<size_t>(y * kScreenWidth + x)] = on ? 1 : 0;
  }
  static bool Inside(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  }
  bool operator==(const Bitmap&) const = default;
};

}  // namespace pictures
