#include "hosts/window/picture_resampler.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFraction = 16;   // bits of a position's fraction
constexpr int kWeightBits = 7;  // a blend in 1/128 steps
constexpr uint32_t kWhole = 1u << kWeightBits;

// a and b mixed by weight/128, each channel rounded down.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0 || a == b) return a;
  const uint32_t keep = kWhole - weight;
  const uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> kWeightBits;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> kWeightBits;
  return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

// Picture pixel i's centre, (i + 1/2) * enlarged / picture, less half an
// enlarged pixel, in fixed point: before the first enlarged pixel's centre or
// past the last one's it takes that pixel alone.
std::vector<PictureResampler::Tap> PictureResampler::Taps(int source, int prescale, int picture) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(picture, 0)));
  const int64_t enlarged = static_cast<int64_t>(source) * prescale;
  if (source <= 0 || prescale <= 0 || picture <= 0) return taps;
  const int64_t step = (enlarged << kFraction) / picture;
  const int64_t half = int64_t{1} << (kFraction - 1);
  int64_t at = (step + 1) / 2 - half;
  for (Tap& tap : taps) {
    int64_t index = at >> kFraction;
    uint32_t weight = static_cast<uint32_t>(at >> (kFraction - kWeightBits)) & (kWhole - 1);
    if (at < 0) {
      index = 0;
      weight = 0;
    } else if (index >= enlarged - 1) {
      index = enlarged - 1;
      weight = 0;
    }
    tap.First = static_cast<int>(index / prescale);
    tap.Second = static_cast<int>(std::min(index + 1, enlarged - 1) / prescale);
    tap.Weight = tap.First == tap.Second ? 0 : weight;
    if (tap.Weight == 0) tap.Second = tap.First;
    at += step;
  }
  return taps;
}

void PictureResampler::Prepare(PixelSize source, const PictureScale& scale) {
  if (source == source_ && scale == scale_) return;
  source_ = source;
  scale_ = scale;
  columns_ = Taps(source.Width, scale.PrescaleX, scale.Picture.Width);
  rows_ = Taps(source.Height, scale.PrescaleY, scale.Picture.Height);
  widened_.assign(static_cast<size_t>(std::max(source.Height, 0)) * columns_.size(), 0);
}

void PictureResampler::Draw(const uint32_t* source, uint32_t* out, int pitch) {
  const size_t width = columns_.size();
  if (width == 0 || rows_.empty()) return;
  // Each source row across once, then each picture row from one or two of them.
  for (int y = 0; y < source_.Height; ++y) {
    const uint32_t* in = source + static_cast<size_t>(y) * source_.Width;
    uint32_t* wide = widened_.data() + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) {
      const Tap& tap = columns_[x];
      wide[x] = Blend(in[tap.First], in[tap.Second], tap.Weight);
    }
  }
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& tap = rows_[y];
    uint32_t* row = out + y * static_cast<size_t>(pitch);
    const uint32_t* first = widened_.data() + static_cast<size_t>(tap.First) * width;
    if (tap.Weight == 0) {
      std::memcpy(row, first, width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* second = widened_.data() + static_cast<size_t>(tap.Second) * width;
    for (size_t x = 0; x < width; ++x) row[x] = Blend(first[x], second[x], tap.Weight);
  }
}
