#include "machine/vga/frame_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void FrameOutput::HandOver(uint64_t number, Time at, uint16_t width, uint16_t height,
                           const Renderer& render, const uint8_t* indices,
                           const uint32_t* colours) {
  if (hooks_ == nullptr) return;
  const bool indexed = indices != nullptr && colours != nullptr;
  bool changed = false;
  if (dirty_ && indexed) {
    // Compared by the colours its indices stand for, which is what its
    // pixels would show; drawn only when it changed, for a host that reads
    // its pixels.
    changed = ChangedIndexed(width, height, indices, colours);
    if (changed) KeepIndexed(width, height, render, indices, colours);
    dirty_ = false;
  } else if (dirty_) {
    if (gave_back_) TakeBuffersBack();
    pixels_.resize(static_cast<size_t>(width) * height);  // the renderer writes every pixel
    render(pixels_.data());
    changed = !shown_any_ || !pixels_shown_ || indexed_ || width != width_ || height != height_ ||
              !SameAsKept();
    if (changed) {
      KeepPixels();
      width_ = width;
      height_ = height;
      shown_any_ = true;
      pixels_shown_ = true;
      indexed_ = false;
    }
    dirty_ = false;
  }
  hooks_->Frame(VgaFrame{
      number, at, changed, width_, height_, pixels_shown_ ? pixels_.data() : nullptr,
      indexed_ ? shown_indices_.data() : nullptr, indexed_ ? shown_colours_.data() : nullptr});
}

// The pixels differ where an index stands for another colour than the one
// shown there.
bool FrameOutput::ChangedIndexed(uint16_t width, uint16_t height, const uint8_t* indices,
                                 const uint32_t* colours) const {
  if (!shown_any_ || !indexed_ || width != width_ || height != height_) return true;
  const size_t count = size_t{width} * height;
  const uint8_t* shown = shown_indices_.data();
  if (!std::equal(colours, colours + 256, shown_colours_.begin())) {
    for (size_t i = 0; i < count; ++i) {
      if (colours[indices[i]] != shown_colours_[shown[i]]) return true;
    }
    return false;
  }
  // With the same colours only a changed index can change a pixel: the
  // indices are passed over eight at a time up to the next that differs.
  for (size_t at = 0; at < count;) {
    uint64_t now_word = 0, shown_word = 0;
    if (count - at >= sizeof now_word) {
      std::memcpy(&now_word, indices + at, sizeof now_word);
      std::memcpy(&shown_word, shown + at, sizeof shown_word);
      if (now_word == shown_word) {
        at += sizeof now_word;
        continue;
      }
    }
    const size_t end = std::min(count, at + sizeof now_word);
    for (; at < end; ++at) {
      if (colours[indices[at]] != colours[shown[at]]) return true;
    }
  }
  return false;
}

void FrameOutput::KeepIndexed(uint16_t width, uint16_t height, const Renderer& render,
                              const uint8_t* indices, const uint32_t* colours) {
  const size_t count = size_t{width} * height;
  width_ = width;
  height_ = height;
  shown_any_ = true;
  indexed_ = true;
  shown_indices_.assign(indices, indices + count);
  shown_colours_.assign(colours, colours + 256);
  pixels_shown_ = draw_indexed_;
  if (draw_indexed_) {
    pixels_.resize(count);  // the renderer writes every pixel
    render(pixels_.data());
    // The kept picture is a drawn screen's: the next one is compared with it
    // no more.
    kept_indices_.clear();
    kept_colours_.clear();
    kept_pixels_.clear();
    return;
  }
  // What a drawn screen needs is given back while indices are shown: for
  // the text screen, 1.4 MB the frame writer's workers can use.
  gave_back_ = true;
  std::vector<uint32_t>().swap(pixels_);
  std::vector<uint8_t>().swap(kept_indices_);
  std::vector<uint32_t>().swap(kept_colours_);
  std::vector<uint32_t>().swap(kept_pixels_);
}

// The pictures' frames leave the allocator holding the most their host's
// threads ever took at once (the frame writer's workers): that is given back
// to the system before the screen's buffers are taken again, so that they do
// not come on top of it (0.5 MB lower peak for the show's credits).
void FrameOutput::TakeBuffersBack() {
  gave_back_ = false;
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

bool FrameOutput::SameAsKept() const {
  if (!kept_pixels_.empty())
    return std::equal(pixels_.begin(), pixels_.end(), kept_pixels_.begin());
  for (size_t i = 0; i < pixels_.size(); ++i) {
    if (kept_colours_[kept_indices_[i]] != pixels_[i]) return false;
  }
  return true;
}

void FrameOutput::KeepPixels() {
  kept_indices_.resize(pixels_.size());
  kept_colours_.clear();
  kept_pixels_.clear();
  // Colours found so far, by a hash of their value; a slot holds its index + 1.
  std::array<uint16_t, 1024> slots{};
  uint32_t last_colour = 0;
  uint8_t last_index = 0;
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const uint32_t colour = pixels_[i];
    if (colour != last_colour || kept_colours_.empty()) {
      size_t slot = (colour * 2654435761u) >> 22;
      while (slots[slot] != 0 && kept_colours_[slots[slot] - 1] != colour) slot = (slot + 1) % 1024;
      if (slots[slot] == 0) {
        if (kept_colours_.size() == 256) {
          // More colours than indices: kept as they are.
          kept_indices_.clear();
          kept_colours_.clear();
          kept_pixels_ = pixels_;
          return;
        }
        kept_colours_.push_back(colour);
        slots[slot] = static_cast<uint16_t>(kept_colours_.size());
      }
      last_colour = colour;
      last_index = static_cast<uint8_t>(slots[slot] - 1);
    }
    kept_indices_[i] = last_index;
  }
}
