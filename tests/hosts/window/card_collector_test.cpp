#include "hosts/common/card_collector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/common/hook_fan_out.h"
#include "machine/machine.h"
#include "platform/platform.h"

namespace {

struct AudioPieces : HostHooks {
  size_t Largest = 0;
  size_t Total = 0;
  double Rate = 0;
  void Audio(const int16_t*, size_t frames, double rate) override {
    Largest = std::max(Largest, frames);
    Total += frames;
    Rate = rate;
  }
};

void WaitATenthOfASecond() {
  DelayMilliseconds(100);
  ProcessExit(0);
}

// Left alone, the card's output comes once per displayed frame (14.3 ms); the
// collector has it come in pieces of at most 4 ms, whether the machine idles
// (a delay) or not, and loses none of it.
TEST(CardCollector, SoundComesInSmallPieces) {
  CardCollector collector;
  AudioPieces pieces;
  HookFanOut hooks;
  hooks.Add(&collector);
  hooks.Add(&pieces);
  Machine machine(MachineConfig{}, &hooks);
  collector.Attach(&machine);
  const RunResult result = machine.Run(Program{nullptr, WaitATenthOfASecond});
  ASSERT_EQ(result.ExitCode, 0);
  ASSERT_GT(pieces.Rate, 0);
  const double frames_per_ms = pieces.Rate / 1000;
  EXPECT_LE(static_cast<double>(pieces.Largest), 4 * frames_per_ms + 1);
  const double expected = static_cast<double>(result.EndedAt) / kMillisecond * frames_per_ms;
  EXPECT_NEAR(static_cast<double>(pieces.Total), expected, 1.0);
}

}  // namespace
