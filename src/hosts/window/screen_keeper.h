// The picture on the window's screen, kept as it came (at its source size,
// 320x200 or 720x400), for a capture, and for the picture to come back after
// the overlay that lists the window's keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host_hooks.h"

class ScreenKeeper : public HostHooks {
 public:
  // `display` must outlive this.
  explicit ScreenKeeper(HostHooks& display) : display_(display) {}

  void Frame(const VgaFrame& frame) override;
  bool WantsTrace() const override { return false; }
  bool WantsPixelsOfIndexedFrames() const override { return display_.WantsPixelsOfIndexedFrames(); }

  // The kept picture as PNG bytes; empty before the first frame.
  std::vector<uint8_t> Png() const;

  // Shows `lines` over the kept picture, darkened, until HideOverlay; the
  // show's frames are kept meanwhile but not shown.
  void ShowOverlay(const std::vector<std::string>& lines);
  void HideOverlay();
  bool OverlayShown() const { return overlay_; }

 private:
  VgaFrame Kept(bool changed) const;

  HostHooks& display_;
  bool overlay_ = false;
  bool have_ = false;
  uint64_t number_ = 0;
  Time at_ = 0;
  uint16_t width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;   // where the frame came with pixels
  std::vector<uint8_t> indices_;   // where it came indexed
  std::vector<uint32_t> colours_;  // with these
  std::vector<uint32_t> overlay_pixels_;
};
