/*
 * Packs a full-screen picture of 0 and 1 pixels into bytes and reads such bytes back. Packing
 * writes a two-byte count of leading background pixels, then the runs as bytes whose foreground
 * bit tells the two colours apart, then the end byte. Unpacking walks the same layout with a pixel
 * position that Fill advances and clips, so damaged input still yields a picture, a size and the
 * first problem met.
 */
#include "pictures/run_length.h"

#include <algorithm>

namespace pictures {
namespace {

// `start` must lie before kScreenPixels, as its pixel is read before the bound is checked. The
// result is then at least 1, which keeps the loop in PackPicture moving.
uint32_t RunLength(const Bitmap& picture, uint32_t start) {
  const uint8_t colour = picture.Pixels[start];
  uint32_t end = start;
  while (end < kScreenPixels && picture.Pixels[end] == colour) ++end;
  return end - start;
}

// A run longer than one byte holds goes out as several bytes of the same kind.
void EmitRun(uint32_t length, bool foreground, std::vector<uint8_t>* out) {
  while (length > 0) {
    const uint32_t part = std::min(length, kLongestRun);
    out->push_back(static_cast<uint8_t>(foreground ? kForegroundRun + part : part));
    length -= part;
  }
}

}  // namespace

std::vector<uint8_t> PackPicture(const Bitmap& picture) {
  const auto first = std::find(picture.Pixels.begin(), picture.Pixels.end(), 1);
  // The background after the last foreground pixel is left to the decoder;
  // for an empty picture that is all of it, so its leading run is 0.
  const uint32_t leading =
      first == picture.Pixels.end() ? 0 : static_cast<uint32_t>(first - picture.Pixels.begin());
  // Low byte first: 300 leading pixels are stored as 2C 01. The largest possible count, 63,999,
  // still fits the 16 bits.
  std::vector<uint8_t> out = {static_cast<uint8_t>(leading & 0xFF),
                              static_cast<uint8_t>(leading >> 8)};
  uint32_t position = first == picture.Pixels.end() ? kScreenPixels : leading;
  while (position < kScreenPixels) {
    const uint32_t length = RunLength(picture, position);
    const bool foreground = picture.Pixels[position] != 0;
    if (!foreground && position + length == kScreenPixels) break;
    EmitRun(length, foreground, &out);
    position += length;
  }
  out.push_back(kEndByte);
  return out;
}

namespace {

void Fill(Bitmap* picture, uint32_t* position, uint32_t count, uint8_t colour) {
  const uint32_t end = std::min(*position + count, kScreenPixels);
  std::fill(picture->Pixels.begin() + *position, picture->Pixels.begin() + end, colour);
  *position = end;
}

}  // namespace

DecodedPicture UnpackPicture(std::span<const uint8_t> bytes) {
  DecodedPicture result;
  if (bytes.size() < kLeadingRunBytes) {
    result.PackedSize = static_cast<uint32_t>(bytes.size());
    result.Problem = DecodeProblem::kNoEndByte;
    return result;
  }
  const uint32_t leading = bytes[0] | static_cast<uint32_t>(bytes[1]) << 8;
  // Two bytes can state up to 65,535 pixels, more than the screen's 64,000. Fill cuts the excess
  // and reading goes on, so PackedSize still reaches the end byte.
  if (leading > kScreenPixels) result.Problem = DecodeProblem::kLeadingRunTooLong;
  uint32_t position = 0;
  Fill(&result.Picture, &position, leading, 0);
  size_t next = kLeadingRunBytes;
  for (;; ++next) {
    if (next == bytes.size()) {
      // A problem noted earlier is kept, so the caller hears of the first one.
      if (result.Problem == DecodeProblem::kNone) result.Problem = DecodeProblem::kNoEndByte;
      break;
    }
    const uint8_t b = bytes[next];
    // Tested before the byte is taken as a run, so the end byte draws nothing; stepping past it
    // counts it in PackedSize.
    if (b == kEndByte) {
      ++next;
      break;
    }
    const bool foreground = (b & kForegroundRun) != 0;
    const uint32_t count = foreground ? b - kForegroundRun : b;
    if (position + count > kScreenPixels && result.Problem == DecodeProblem::kNone) {
      result.Problem = DecodeProblem::kTooManyPixels;
    }
    Fill(&result.Picture, &position, count, foreground ? 1 : 0);
  }
  result.PackedSize = static_cast<uint32_t>(next);
  return result;
}

const char* DescribeProblem(DecodeProblem problem) {
  switch (problem) {
    case DecodeProblem::kNone:
      return "well formed";
    case DecodeProblem::kLeadingRunTooLong:
      return "its leading run is longer than the screen";
    case DecodeProblem::kTooManyPixels:
      return "its runs cover more than the screen's 64,000 pixels";
    case DecodeProblem::kNoEndByte:
      return "no end byte inside its slot";
  }
  return "unknown problem";
}

}  // namespace pictures
