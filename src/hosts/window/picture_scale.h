// Where the emulated screen goes in a window: always at 4:3, as a CRT showed
// both 320x200 and 720x400, and as sharp as the window allows.
#pragma once

struct PixelSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The picture is drawn in two steps: the source is first enlarged by whole
// factors with hard pixel edges, then that is smoothed onto the picture's
// rectangle. Where the picture is itself a whole multiple of the source the
// second step copies pixel for pixel, and only a fractional factor softens the
// edges between source pixels, never the pixels themselves.
struct PictureScale {
  PixelRect Picture;  // in the window; empty when the window is
  int PrescaleX = 1;
  int PrescaleY = 1;
  bool Exact = true;  // Picture is the source times the prescale factors
  bool operator==(const PictureScale&) const = default;
};

// The picture is as large as fits at 4:3, with its height a whole multiple of
// the source's so that scanlines line up with the screen's pixel rows; where
// no such multiple keeps every source column at least one pixel wide, it fills
// the largest 4:3 rectangle that fits instead. Centred, black around.
PictureScale ChoosePictureScale(PixelSize source, PixelSize window);

// A first window size for a display whose usable area is `usable` (empty when
// unknown): both screen modes at whole vertical multiples where the display
// has room for that, else the largest 4:3 size that leaves a margin.
PixelSize InitialWindowSize(PixelSize usable);
