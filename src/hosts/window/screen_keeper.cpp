/*
 * Sits between the incoming frames and the display, keeping a copy of the latest picture as
 * pixels, as palette indices with colours, or both. Frame updates that copy and passes the frame
 * on unless the overlay is up. ShowOverlay draws its own picture from the copy and sends it
 * straight to the display, and HideOverlay sends the copy again. Png encodes the copy, so the
 * overlay never gets into a capture.
 */
#include "hosts/window/screen_keeper.h"

#include <algorithm>
#include <array>

#include "machine/machine.h"
#include "support/png_encoder.h"

namespace {

constexpr uint16_t kOverlayWidth = 720, kOverlayHeight = 400;  // 80x25 cells of 9x16
constexpr int kCellWidth = 9;

// The mask clears the bits shifted in from the neighbouring channel, leaving each at a quarter:
// 0xFF becomes 0x3F.
uint32_t Darkened(uint32_t rgb) { return (rgb >> 2) & 0x3F3F3F; }

constexpr int kGlyphHeight = 16;
using Font = std::array<uint8_t, 256 * kGlyphHeight>;

// One line of text in code page 437 glyphs (ASCII only here) at cell row
// `row`, from column 2, in light grey.
void DrawLine(const Font& font, const std::string& text, int row, uint32_t* pixels) {
  constexpr uint32_t kInk = 0xE0E0E0;
  // Starting at column 2 of 80 leaves room for 78 characters; the rest are cut off.
  for (size_t column = 0; column < text.size() && column + 2 < 80; ++column) {
    const auto glyph = static_cast<uint8_t>(text[column]);
    for (int y = 0; y < kGlyphHeight; ++y) {
      const uint8_t bits = font[size_t(glyph * kGlyphHeight + y)];
      uint32_t* out =
          pixels + size_t(row * kGlyphHeight + y) * kOverlayWidth + (column + 2) * kCellWidth;
      for (int x = 0; x < 8; ++x)
        if (bits & (0x80 >> x)) out[x] = kInk;
    }
  }
}

}  // namespace

void ScreenKeeper::Frame(const VgaFrame& frame) {
  // An unchanged frame leaves the copy alone, and only its number and time move on.
  if (frame.Changed || !have_) {
    have_ = true;
    width_ = frame.Width;
    height_ = frame.Height;
    const size_t count = size_t{frame.Width} * frame.Height;
    indices_.clear();
    pixels_.clear();
    if (frame.Indices != nullptr && frame.Colours != nullptr) {
      indices_.assign(frame.Indices, frame.Indices + count);
      colours_.assign(frame.Colours, frame.Colours + 256);
    }
    if (frame.Pixels != nullptr) pixels_.assign(frame.Pixels, frame.Pixels + count);
  }
  number_ = frame.Number;
  at_ = frame.At;
  if (!overlay_) display_.Frame(frame);
}

VgaFrame ScreenKeeper::Kept(bool changed) const {
  const bool indexed = !indices_.empty();
  return VgaFrame{number_,
                  at_,
                  changed,
                  width_,
                  height_,
                  pixels_.empty() ? nullptr : pixels_.data(),
                  indexed ? indices_.data() : nullptr,
                  indexed ? colours_.data() : nullptr};
}

std::vector<uint8_t> ScreenKeeper::Png() const {
  if (!have_) return {};
  if (!indices_.empty()) return EncodeIndexedPng(width_, height_, indices_.data(), colours_.data());
  return EncodePng(width_, height_, pixels_.data());
}

void ScreenKeeper::ShowOverlay(const std::vector<std::string>& lines) {
  overlay_pixels_.assign(size_t{kOverlayWidth} * kOverlayHeight, 0);
  // The picture underneath, darkened and stretched to the overlay's size.
  for (uint32_t y = 0; have_ && width_ > 0 && y < kOverlayHeight; ++y) {
    for (uint32_t x = 0; x < kOverlayWidth; ++x) {
      // Takes the nearest source pixel: from 320x200, column 719 reads 719 * 320 / 720 = 319 and
      // row 399 reads 199.
      const size_t from =
          size_t{y * height_ / kOverlayHeight} * width_ + x * width_ / kOverlayWidth;
      const uint32_t rgb =
          indices_.empty() ? (pixels_.empty() ? 0 : pixels_[from]) : colours_[indices_[from]];
      overlay_pixels_[size_t{y} * kOverlayWidth + x] = Darkened(rgb);
    }
  }
  Font font{};
  if (ReadTextFont(font)) {
    // Centres the lines: 5 of them start at row 10, while more than 25 start at row 0 and lose the
    // excess.
    const int first = std::max(0, (25 - static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size() && first + static_cast<int>(i) < 25; ++i)
      DrawLine(font, lines[i], first + static_cast<int>(i), overlay_pixels_.data());
  }
  overlay_ = true;
  display_.Frame(VgaFrame{number_, at_, true, kOverlayWidth, kOverlayHeight, overlay_pixels_.data(),
                          nullptr, nullptr});
}

void ScreenKeeper::HideOverlay() {
  if (!overlay_) return;
  overlay_ = false;
  // Marked as changed because the display last received the overlay, not this picture.
  if (have_) display_.Frame(Kept(true));
}
