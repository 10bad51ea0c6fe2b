#include "pictures/fit.h"

#include <algorithm>
#include <vector>

#include "pictures/run_length.h"

namespace pictures {
namespace {

uint32_t PackedSize(const Bitmap& picture) {
  return static_cast<uint32_t>(PackPicture(picture).size());
}

struct Run {
  uint8_t Colour;
  uint32_t Length;
};

std::vector<Run> RunsOf(const Bitmap& picture) {
  std::vector<Run> runs;
  for (const uint8_t pixel : picture.Pixels) {
    if (runs.empty() || runs.back().Colour != pixel) runs.push_back({pixel, 0});
    ++runs.back().Length;
  }
  return runs;
}

// One pass in screen order: each run of at most `longest` pixels between two
// others takes their colour, so the three become one.
void MergeShortRuns(Bitmap& picture, uint32_t longest) {
  const std::vector<Run> runs = RunsOf(picture);
  std::vector<Run> merged;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!merged.empty() && i + 1 < runs.size() && runs[i].Length <= longest) {
      merged.back().Length += runs[i].Length + runs[i + 1].Length;
      ++i;
      continue;
    }
    merged.push_back(runs[i]);
  }
  auto at = picture.Pixels.begin();
  for (const Run& run : merged) at = std::fill_n(at, run.Length, run.Colour);
}

// A later pass may turn a pixel back, so the change is counted against the
// picture as it came, not pass by pass.
uint32_t PixelsThatDiffer(const Bitmap& a, const Bitmap& b) {
  uint32_t differ = 0;
  for (size_t i = 0; i < a.Pixels.size(); ++i) differ += a.Pixels[i] != b.Pixels[i] ? 1 : 0;
  return differ;
}

}  // namespace

FittedPicture FitPicture(const Bitmap& picture, uint32_t slot_size) {
  FittedPicture fitted{picture, 0, 0, PackedSize(picture)};
  while (fitted.PackedSize > slot_size && fitted.MergedUpTo < kScreenPixels) {
    ++fitted.MergedUpTo;
    MergeShortRuns(fitted.Picture, fitted.MergedUpTo);
    fitted.PackedSize = PackedSize(fitted.Picture);
  }
  fitted.PixelsChanged = PixelsThatDiffer(picture, fitted.Picture);
  return fitted;
}

}  // namespace pictures
