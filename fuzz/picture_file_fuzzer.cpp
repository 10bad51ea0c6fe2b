// The picture tool's reading of a picture data file: the check of every
// slot, offset and run, and the decoding of a file the check passes.
//
// The input: a flags byte, then either the whole file (flag) or bytes laid
// over a well-formed file at an offset (two bytes, little-endian, in units of
// two bytes), so that mutations reach every part of a file of the right size.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/layout.h"
#include "show/picture_format.h"

namespace {

constexpr uint8_t kWholeFile = 0x01;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> base(kPictureFileSize, 0);  // well-formed: all empty
  if (size < 3) return 0;
  std::vector<uint8_t> file;
  if ((data[0] & kWholeFile) != 0) {
    file.assign(data + 3, data + size);
  } else {
    file = base;
    const size_t at = std::min<size_t>(file.size(), 2u * (data[1] | data[2] << 8));
    std::memcpy(file.data() + at, data + 3, std::min(size - 3, file.size() - at));
  }
  const pictures::FileReport report = pictures::InspectPictureFile(file);
  if (!report.WellFormed()) {
    if (report.Problems.empty()) std::abort();  // refused without a reason
    return 0;
  }
  const pictures::DecodedFile decoded = pictures::DecodePictureFile(file);
  if (decoded.Image.size() != kFullImageSize) std::abort();
  return 0;
}
