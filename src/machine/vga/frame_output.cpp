#include "machine/vga/frame_output.h"

#include <algorithm>

void FrameOutput::HandOver(uint64_t number, Time at, uint16_t width, uint16_t height,
                           const Renderer& render, const uint8_t* indices,
                           const uint32_t* colours) {
  if (hooks_ == nullptr) return;
  bool changed = false;
  if (dirty_) {
    scratch_.resize(static_cast<size_t>(width) * height);  // the renderer writes every pixel
    render(scratch_.data());
    changed = !shown_any_ || width != width_ || height != height_ ||
              !std::equal(scratch_.begin(), scratch_.end(), shown_.begin());
    if (changed) {
      shown_.swap(scratch_);
      width_ = width;
      height_ = height;
      shown_any_ = true;
      indexed_ = indices != nullptr && colours != nullptr;
      if (indexed_) {
        shown_indices_.assign(indices, indices + shown_.size());
        shown_colours_.assign(colours, colours + 256);
      }
    }
    dirty_ = false;
  }
  hooks_->Frame(VgaFrame{number, at, changed, width_, height_, shown_.data(),
                         indexed_ ? shown_indices_.data() : nullptr,
                         indexed_ ? shown_colours_.data() : nullptr});
}
