/*
 * Decides whether each frame differs from the picture last kept, then hands the host that verdict
 * with the kept picture. A frame not marked dirty skips the comparison and is reported unchanged.
 * A changed picture is kept as rendered pixels, with its indices if it has them, or as indices and
 * colours alone when the host does not want pixels for indexed frames. The pointers handed over
 * lead into this object's own vectors, which later frames reuse.
 */
#include "machine/vga/frame_output.h"

#include <algorithm>

void FrameOutput::HandOver(uint64_t number, Time at, uint16_t width, uint16_t height,
                           const Renderer& render, const uint8_t* indices,
                           const uint32_t* colours) {
  if (hooks_ == nullptr) return;
  const bool indexed = indices != nullptr && colours != nullptr;
  bool changed = false;
  if (dirty_ && indexed && !draw_indexed_) {
    changed = ChangedIndexed(width, height, indices, colours);
    if (changed) KeepIndexed(width, height, indices, colours);
    dirty_ = false;
  } else if (dirty_) {
    scratch_.resize(static_cast<size_t>(width) * height);  // the renderer writes every pixel
    render(scratch_.data());
    // The size tests must precede std::equal, which reads as many entries from shown_ as scratch_
    // holds. When pixels_shown_ is false, shown_ is out of date and cannot be compared.
    changed = !shown_any_ || !pixels_shown_ || width != width_ || height != height_ ||
              !std::equal(scratch_.begin(), scratch_.end(), shown_.begin());
    if (changed) {
      // The old picture's buffer becomes the next scratch buffer, avoiding a copy.
      shown_.swap(scratch_);
      width_ = width;
      height_ = height;
      shown_any_ = true;
      pixels_shown_ = true;
      indexed_ = indexed;
      if (indexed_) {
        shown_indices_.assign(indices, indices + shown_.size());
        shown_colours_.assign(colours, colours + 256);
      }
    }
    dirty_ = false;
  }
  hooks_->Frame(VgaFrame{
      number, at, changed, width_, height_, pixels_shown_ ? shown_.data() : nullptr,
      indexed_ ? shown_indices_.data() : nullptr, indexed_ ? shown_colours_.data() : nullptr});
}

// The pixels differ where an index stands for another colour than the one
// shown there.
bool FrameOutput::ChangedIndexed(uint16_t width, uint16_t height, const uint8_t* indices,
                                 const uint32_t* colours) const {
  if (!shown_any_ || !indexed_ || width != width_ || height != height_) return true;
  const size_t count = size_t{width} * height;
  if (std::equal(indices, indices + count, shown_indices_.begin()) &&
      std::equal(colours, colours + 256, shown_colours_.begin())) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    // Swapping index 5 for 9 is no change if both stand for the same colour, nor is a new colour
    // for an index that no pixel uses.
    if (colours[indices[i]] != shown_colours_[shown_indices_[i]]) return true;
  }
  return false;
}

void FrameOutput::KeepIndexed(uint16_t width, uint16_t height, const uint8_t* indices,
                              const uint32_t* colours) {
  width_ = width;
  height_ = height;
  shown_any_ = true;
  // shown_ keeps its old contents, so this flag makes HandOver pass null pixels.
  pixels_shown_ = false;
  indexed_ = true;
  shown_indices_.assign(indices, indices + size_t{width} * height);
  shown_colours_.assign(colours, colours + 256);
}
