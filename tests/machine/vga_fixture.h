// Helpers for the VGA device tests: a host that keeps every frame, and the
// figures of the two scan timings worked out independently of the device.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host_hooks.h"
#include "machine/time.h"

struct FrameLog : HostHooks {
  struct Kept {
    uint64_t Number;
    Time At;
    bool Changed;
    uint16_t Width, Height;
    std::vector<uint32_t> Pixels;
    uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  };
  std::vector<Kept> Frames;
  bool KeepPixels = true;    // a copy of every frame's pixels, changed or not
  bool DrawsIndexed = true;  // as the frame writer, which takes mode 13h as indices
  bool WantsPixelsOfIndexedFrames() const override { return DrawsIndexed; }
  void Frame(const VgaFrame& f) override {
    Frames.push_back({f.Number, f.At, f.Changed, f.Width, f.Height, {}});
    if (KeepPixels) Frames.back().Pixels.assign(f.Pixels, f.Pixels + size_t{f.Width} * f.Height);
  }
};

// Line periods in picoseconds, as doubles for cross-checking: dots per line
// over the dot clock.
constexpr double kLine13hPs = 800.0 / 25.175e6 * 1e12;
constexpr double kLine03hPs = 900.0 / 28.322e6 * 1e12;
