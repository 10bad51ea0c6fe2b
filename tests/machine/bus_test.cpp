// Ports: open bus, the trace, and waiting on the retrace bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "machine/costs.h"
#include "machine/machine_core.h"
#include "machine/vga/vga.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kInputStatus = 0x3DA;
// Bit 3 of the input status port, set while the vertical retrace lasts.
constexpr uint8_t kVerticalRetrace = 0x08;

Time Now() { return CurrentMachineCore().Now(); }

TEST(Bus, PortsWithoutADeviceReadFFAndEveryAccessIsTraced) {
  MachineConfig no_card;
  no_card.CardPresent = false;
  RecordingHooks hooks;
  std::vector<uint8_t> reads;
  RunCode(
      no_card,
      [&] {
        PortWrite8(0x300, 0x12);
        PortWrite16(0x244, 0x1234);
        for (uint16_t port : {0x300, 0x246, 0x2F8, 0x41}) reads.push_back(PortRead8(port));
      },
      &hooks);
  EXPECT_EQ(reads, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(hooks.TraceLines(),
            (std::vector<std::string>{"out 300 12", "out16 244 1234", "in 300 ff", "in 246 ff",
                                      "in 2f8 ff", "in 41 ff"}));
  ASSERT_EQ(hooks.Accesses.size(), 6u);
  // Nothing between the two writes takes machine time, so they lie exactly one port access apart.
  EXPECT_EQ(hooks.Accesses[1].At - hooks.Accesses[0].At, costs::kPortAccess);
}

TEST(Bus, CardAnswersOnlyAtItsBase) {
  // A card at 220h leaves the ports of the default base open.
  MachineConfig at_220;
  // The read below goes to 0x240 + 0x105 = 0x345, an offset from the default base, and must find
  // open bus although a card is present.
  at_220.CardBase = 0x220;
  RecordingHooks hooks;
  RunCode(
      at_220, [] { PortRead8(0x240 + 0x105); }, &hooks);
  EXPECT_EQ(hooks.TraceLines(), std::vector<std::string>{"in 345 ff"});
}

// Lets an idle stretch advance by at most one microsecond, so a polling loop runs nearly in full
// instead of being skipped to the next event.
class NoSkipHooks : public RecordingHooks {
 public:
  Time Idle(Time now, Time next) override { return std::min(next, now + kMicrosecond); }
};

// Shared at file level because WaitForFiveRetraces takes no arguments; the test clears it before
// each run and returns a copy afterwards.
struct RetraceWait {
  std::vector<Time> seen;
  int reads = 0;
} retrace_wait;

// The first loop lets a retrace already under way finish, so that it is not recorded twice; the
// second waits for the next to begin. The read that ends a loop is not counted.
void WaitForFiveRetraces() {
  for (int i = 0; i < 5; ++i) {
    while (PortRead8(kInputStatus) & kVerticalRetrace) ++retrace_wait.reads;
    while (!(PortRead8(kInputStatus) & kVerticalRetrace)) ++retrace_wait.reads;
    retrace_wait.seen.push_back(Now());
  }
}

TEST(IdleSkip, RetraceWaitSeesTheSameRetracesAsPlainPolling) {
  auto run = [](RecordingHooks* hooks) {
    retrace_wait = {};
    hooks->KeepTrace = false;
    Machine machine(MachineConfig{}, hooks);
    machine.Run(Program{nullptr, WaitForFiveRetraces});
    return retrace_wait;
  };
  NoSkipHooks plain_hooks;
  RecordingHooks skip_hooks;
  const RetraceWait plain = run(&plain_hooks);
  const RetraceWait skipped = run(&skip_hooks);
  ASSERT_EQ(plain.seen.size(), 5u);
  for (size_t i = 0; i < plain.seen.size(); ++i) {
    // Both see retrace i within its first microseconds: the same frame.
    const Time apart =
        std::max(plain.seen[i], skipped.seen[i]) - std::min(plain.seen[i], skipped.seen[i]);
    EXPECT_LE(apart, 2 * costs::kPortAccess) << i;
  }
  // Shows that skipping really happened: equal times alone would also pass if both runs polled in
  // full.
  EXPECT_GT(plain.reads, 10 * skipped.reads);
}

TEST(Frames, ReachTheHostWhileTheProgramOnlyWaits) {
  RecordingHooks hooks;
  RunCode(
      {}, [] { DelayMilliseconds(1000); }, &hooks);
  // A frame takes about a seventieth of a second, so 1000 ms holds 70 or 71 depending on where the
  // wait starts within a frame.
  EXPECT_GE(hooks.FrameCount, 70u);
  EXPECT_LE(hooks.FrameCount, 71u);
}

}  // namespace
