// The run-length code of the show's two-colour pictures, as
// show/picture_format.h lays it down.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pictures/bitmap.h"

namespace pictures {

using ::kLeadingRunBytes;
using ::kLongestRun;
constexpr uint8_t kEndByte = kEndOfPicture;
constexpr uint8_t kForegroundRun = kForegroundRunBit;  // added to a count of foreground pixels

// The shortest packed form of a picture. An empty picture is 00 00 00: the
// background after the last foreground pixel is never stored.
std::vector<uint8_t> PackPicture(const Bitmap& picture);

enum class DecodeProblem {
  kNone,
  kLeadingRunTooLong,  // the leading run alone passes the last pixel
  kTooManyPixels,      // the runs pass the last pixel
  kNoEndByte,          // the bytes ran out before the end byte
};

struct DecodedPicture {
  Bitmap Picture;  // what the show would draw, clipped to the screen
  // Bytes read: up to and including the end byte, or all of them when the
  // end byte is missing.
  uint32_t PackedSize = 0;
  DecodeProblem Problem = DecodeProblem::kNone;
};

// Reads a packed picture the way the show draws it, but stops at the last
// pixel of the screen and at the end of `bytes` instead of running on.
DecodedPicture UnpackPicture(std::span<const uint8_t> bytes);

const char* DescribeProblem(DecodeProblem problem);

}  // namespace pictures
