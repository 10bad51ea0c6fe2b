// The picture tools' PNG reader on any bytes as a file: as colours, and as a
// palette picture with its indices, each with the limits the tools use.
#include <cstdlib>

#include "fuzz_support.h"
#include "support/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = fuzz::InputPath("input.png");
  fuzz::WriteInput("input.png", data, size);
  const PngLimits limits{320, 200};
  RgbImage rgb;
  if (ReadRgbPng(file, limits, rgb).empty() &&
      rgb.Pixels.size() != static_cast<size_t>(rgb.Width) * static_cast<size_t>(rgb.Height))
    std::abort();
  IndexedImage indexed;
  // Indices past the palette are the caller's to handle (pack leaves them black).
  if (ReadIndexedPng(file, limits, indexed).empty() &&
      indexed.Indices.size() !=
          static_cast<size_t>(indexed.Width) * static_cast<size_t>(indexed.Height))
    std::abort();
  return 0;
}
