// The frames handed to the host: rendered only when something visible may
// have changed, compared with the frame before, so an unchanged frame costs
// nothing but the call.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "machine/host_hooks.h"

class FrameOutput {
 public:
  // Draws the screen as it stands into `pixels` (width * height entries).
  using Renderer = std::function<void(uint32_t* pixels)>;

  // A host that does not look at frames gets none: nothing is drawn for it.
  explicit FrameOutput(HostHooks* hooks)
      : hooks_(hooks != nullptr && hooks->WantsFrames() ? hooks : nullptr),
        draw_indexed_(hooks_ != nullptr && hooks_->WantsPixelsOfIndexedFrames()) {}

  bool HasHost() const { return hooks_ != nullptr; }
  // Something that may show on the screen was changed.
  void MarkDirty() { dirty_ = true; }
  // Whether the next hand-over looks at the picture: only then are its
  // indices and colours read.
  bool Dirty() const { return dirty_; }
  // Hands over frame `number`, retrace at `at`, rendering first if dirty.
  // In mode 13h `indices` and `colours` (256) are the picture before the DAC;
  // both null in text mode.
  void HandOver(uint64_t number, Time at, uint16_t width, uint16_t height, const Renderer& render,
                const uint8_t* indices = nullptr, const uint32_t* colours = nullptr);

 private:
  // An indexed frame is compared by the colours its indices stand for, and
  // kept as the one shown once it changed: drawn for a host that reads its
  // pixels, handed over without them to one that does not.
  bool ChangedIndexed(uint16_t width, uint16_t height, const uint8_t* indices,
                      const uint32_t* colours) const;
  void KeepIndexed(uint16_t width, uint16_t height, const Renderer& render, const uint8_t* indices,
                   const uint32_t* colours);
  // Whether pixels_ shows what kept_ holds, and keeping it there.
  bool SameAsKept() const;
  void KeepPixels();
  void TakeBuffersBack();

  HostHooks* hooks_;
  bool draw_indexed_;          // a host reads the pixels of indexed frames
  bool pixels_shown_ = false;  // pixels_ holds the picture last handed over
  bool dirty_ = true;
  bool gave_back_ = false;  // the drawn screen's buffers, for indexed frames
  bool shown_any_ = false;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  // The last render, which is the picture handed over when it shows the same
  // as the one before. This and the kept picture below are given back while
  // a host that takes indices without pixels is shown indexed frames.
  std::vector<uint32_t> pixels_;
  // The drawn screen last handed over, to compare the next render with:
  // as indices into its colours where it has at most 256 (a text screen has
  // 16), a quarter of the memory of a second copy, else whole.
  std::vector<uint8_t> kept_indices_;
  std::vector<uint32_t> kept_colours_;
  std::vector<uint32_t> kept_pixels_;
  bool indexed_ = false;  // shown_indices_ and shown_colours_ hold the shown picture
  std::vector<uint8_t> shown_indices_;
  std::vector<uint32_t> shown_colours_;
};
