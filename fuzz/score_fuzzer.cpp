// The song tool's score parser on any text: a score, or a fault with the
// line it was found on.
#include <cstdlib>
#include <string>

#include "song/score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    song::ParseScore({{"fuzz.score", text}});
  } catch (const song::ScoreError& fault) {
    if (fault.Line() < 0) std::abort();
  }
  return 0;
}
