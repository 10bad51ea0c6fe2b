/*
 * Compares the luminance of the newest picture with that of the picture last passed on, not the
 * last received, and holds the new one back if it would flash too soon. Show is the way out in
 * calm mode: it records what the screen now has and clears the hold.
 */
#include "hosts/common/calm_pictures.h"

#include <array>
#include <cmath>

namespace {

constexpr float kLargeStep = 0.1F;  // of the luminance range
constexpr size_t kLargeShare = 4;   // a quarter of the pixels

float Linear(uint32_t channel) {
  const float c = static_cast<float>(channel & 0xFF) / 255.0F;
  return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

float Luminance(uint32_t rgb) {
  return 0.2126F * Linear(rgb >> 16) + 0.7152F * Linear(rgb >> 8) + 0.0722F * Linear(rgb);
}

}  // namespace

LuminanceMap LuminanceOf(const VgaFrame& frame) {
  LuminanceMap map{frame.Width, frame.Height, {}};
  const size_t count = size_t{frame.Width} * frame.Height;
  map.Values.resize(count);
  if (frame.Indices != nullptr && frame.Colours != nullptr) {
    // An indexed frame needs the costly conversion just 256 times, once a colour, not once a
    // pixel.
    std::array<float, 256> of{};
    for (size_t i = 0; i < of.size(); ++i) of[i] = Luminance(frame.Colours[i]);
    for (size_t i = 0; i < count; ++i) map.Values[i] = of[frame.Indices[i]];
  } else if (frame.Pixels != nullptr) {
    for (size_t i = 0; i < count; ++i) map.Values[i] = Luminance(frame.Pixels[i]);
  }
  return map;
}

bool LargeLuminanceChange(const LuminanceMap& before, const LuminanceMap& after) {
  if (before.Width != after.Width || before.Height != after.Height) return true;
  size_t changed = 0;
  for (size_t i = 0; i < after.Values.size(); ++i) {
    if (std::fabs(after.Values[i] - before.Values[i]) >= kLargeStep) ++changed;
  }
  // Multiplying avoids a rounded quarter: of 64000 pixels, 16000 changed make a flash and 15999 do
  // not.
  return changed * kLargeShare >= after.Values.size();
}

void CalmPictures::Frame(const VgaFrame& frame) {
  if (!calm_) {
    // Forgetting the shown picture lets the first one pass uncompared when calm mode returns.
    holding_ = false;
    shown_any_ = false;
    inner_.Frame(frame);
    return;
  }
  if (frame.Changed || !shown_any_) latest_ = LuminanceOf(frame);
  if (!shown_any_) {
    Show(frame, true);
    return;
  }
  // While a picture is held, unchanged frames come through here too; one of them releases it once
  // the gap has passed, marked as changed because the inner hooks have not seen it.
  if (frame.Changed || holding_) {
    const bool flash = LargeLuminanceChange(shown_, latest_);
    if (!flash || frame.At - last_flash_ >= kLeastGap) {
      if (flash) last_flash_ = frame.At;
      Show(frame, true);
      return;
    }
    holding_ = true;
    return;  // the screen keeps the picture shown
  }
  Show(frame, false);
}

void CalmPictures::Show(const VgaFrame& frame, bool changed) {
  shown_any_ = true;
  holding_ = false;
  if (changed) shown_ = latest_;
  VgaFrame passed = frame;
  passed.Changed = changed;
  inner_.Frame(passed);
}
