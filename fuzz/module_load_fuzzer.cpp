// Any bytes as the module file: the reader and the sample transfer into a
// small card must end in a report or a complete song, inside every table.
#include <cstdlib>

#include "card/card.h"
#include "driver/failure.h"
#include "fuzz_support.h"
#include "module/song_data.h"

namespace {

constexpr int kLoaded = 0;

// What the player later trusts, whatever the file stated.
bool SongWithinCapacity() {
  if (SongData.OrderCount > kMaxOrders || SongData.InstrumentCount > kMaxInstruments ||
      SongData.PatternCount > kMaxPatterns || SongData.ChannelCount > 32) {
    return false;
  }
  for (uint16_t n = 1; n <= kMaxInstruments; ++n) {
    const InstrumentRecord& record = SongData.Instruments[n];
    const uint32_t length = static_cast<uint32_t>(record.Length);
    if (length >= kSampleBufferSize) return false;
    if ((record.Flags & 1) != 0 && (static_cast<uint32_t>(record.LoopBegin) > length ||
                                    static_cast<uint32_t>(record.LoopEnd) > length)) {
      return false;
    }
  }
  return true;
}

void LoadOnly() {
  DetectCard();
  ResetCard();
  LoadModule("speed-up.s3m");
  if (!SongWithinCapacity()) std::abort();
  ProcessExit(kLoaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("speed-up.s3m", data, size);
  const RunResult result = fuzz::RunBody(fuzz::FuzzConfig(), LoadOnly);
  // Loaded, or one of the reader's reports: 3 to 6, or 100 for a short sample read.
  switch (result.ExitCode) {
    case kLoaded:
    case kFatalInvalidFormat:
    case kFatalReadError:
    case kFatalNoPatternMemory:
    case kFatalNoSampleMemory:
    case 100:
      return 0;
    default:
      std::abort();  // a stop at the time limit is a hang as well
  }
}
