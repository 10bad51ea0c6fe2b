// The picture at its size in the window, drawn by the processor in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/window/picture_scale.h"

// What a renderer gives for a PictureScale, without its two passes: the
// source enlarged by the whole prescale factors with hard edges and then
// smoothed (bilinear, 1/128 steps) onto the picture's rectangle. An enlarged
// pixel and its neighbour are the same source pixel except at the source's
// pixel edges, so each picture column and row is a blend of at most two
// source columns and rows, worked out once per size. Pixels are 0x00RRGGBB.
class PictureResampler {
 public:
  // The source's size and how it is scaled; returns at once when unchanged.
  void Prepare(PixelSize source, const PictureScale& scale);
  // Draws `source` (Prepare's size, rows packed) into `out`, `pitch` pixels
  // from one row to the next, Picture.Width by Picture.Height.
  void Draw(const uint32_t* source, uint32_t* out, int pitch);

  // Where picture column or row `i` of `picture` takes its colour in a source
  // of `source` pixels enlarged `prescale` times: First blended with Second
  // by Weight/128 (Weight 0 is First alone).
  struct Tap {
    int First = 0;
    int Second = 0;
    uint32_t Weight = 0;
    bool operator==(const Tap&) const = default;
  };
  static std::vector<Tap> Taps(int source, int prescale, int picture);

 private:
  PixelSize source_;
  PictureScale scale_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> widened_;  // the source rows at the picture's width
};
