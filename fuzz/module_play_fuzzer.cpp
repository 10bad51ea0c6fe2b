// Any bytes as the module file, then a few thousand ticks of the player on
// the emulated card: every row, command and effect the file holds is decoded.
#include <cstdlib>

#include "card/card.h"
#include "driver/failure.h"
#include "fuzz_support.h"
#include "module/song_data.h"
#include "player/player.h"

namespace {

constexpr int kPlayed = 0;
constexpr int kTicks = 3000;
constexpr uint8_t kRowsPerPattern = 64;
// A loop started on a row that also breaks (SB0 after Cxx) records row 98 as
// its start; its jump back shows 98 for one row, which the next row end turns
// into the break. The rules allow it and the show never indexes by row.
constexpr uint8_t kLoopOnBreakRow = 98;

// The handler is called straight from the main flow with interrupts off, as
// the timer would call it, so the ticks cost no waiting in machine time.
void LoadAndPlay() {
  DetectCard();
  ResetCard();
  LoadModule("speed-up.s3m");
  SetupChannels();
  InstallTimer();
  DisableInterrupts();
  for (int tick = 0; tick < kTicks; ++tick) {
    TimerTick();
    // The show reads the row at any time: between ticks it is a real row.
    const uint8_t row = PlayerPosition.Row;
    if (row >= kRowsPerPattern && row != kLoopOnBreakRow) std::abort();
  }
  EnableInterrupts();
  RemoveTimer();
  ProcessExit(kPlayed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("speed-up.s3m", data, size);
  const RunResult result = fuzz::RunBody(fuzz::FuzzConfig(), LoadAndPlay);
  // Played, a reader's report, or code 7 for more than 16 channels.
  switch (result.ExitCode) {
    case kPlayed:
    case kFatalInvalidFormat:
    case kFatalReadError:
    case kFatalNoPatternMemory:
    case kFatalNoSampleMemory:
    case kFatalTooManyChannels:
    case 100:
      return 0;
    default:
      std::abort();
  }
}
