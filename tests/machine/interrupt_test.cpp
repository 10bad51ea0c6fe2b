// Delivery of the timer interrupt: due times, the flag, the controller's
// request and in-service bits, software interrupts and the BIOS handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "machine/costs.h"
#include "machine/machine_core.h"
#include "platform/platform.h"

namespace {

// Tick k at divisor 23864 (50 Hz), counted from the write of the count.
constexpr Time Due(int k) { return Time{k} * 23864 * 88'000'000 / 105; }
constexpr Time kBootPeriod = 54'925'409'523;

Time Now() { return CurrentMachineCore().Now(); }

// Returns the time at which the new count took effect.
Time SetTimer(uint16_t divisor) {
  DisableInterrupts();
  PortWrite8(0x43, 0x34);
  PortWrite8(0x40, static_cast<uint8_t>(divisor));
  const Time start = Now();
  PortWrite8(0x40, static_cast<uint8_t>(divisor >> 8));
  EnableInterrupts();
  return start;
}

struct Log {
  std::vector<Time> entries;
  std::vector<bool> flag_inside;
  int calls = 0;
} handler_log;

// Acknowledges first, then works for 50 ms: longer than two periods.
void SlowHandler() {
  handler_log.entries.push_back(Now());
  PortWrite8(0x20, 0x20);
  if (handler_log.calls++ == 0) DelayMilliseconds(50);
}

void NoEoiHandler() {
  handler_log.entries.push_back(Now());
  ++handler_log.calls;
}

void CountingHandler() {
  handler_log.entries.push_back(Now());
  ++handler_log.calls;
  PortWrite8(0x20, 0x20);
}

void FlagProbe() {
  ++handler_log.calls;
  handler_log.flag_inside.push_back(SaveInterruptState());
}

TEST(Interrupts, TickDuringAHandlerIsHeldOnceAndFurtherOnesLost) {
  handler_log = {};
  Time start = 0;
  uint64_t lost = 0;
  RunCode({}, [&] {
    SetInterruptVector(8, SlowHandler);
    start = SetTimer(23864);
    DelayMilliseconds(100);
    lost = CurrentMachineCore().InterruptController().LostRequests();
  });
  ASSERT_GE(handler_log.entries.size(), 3u);
  const Time first = handler_log.entries[0];
  EXPECT_EQ(first, start + Due(1));
  // The tick at 2 periods was held, the one at 3 periods lost: the held one
  // runs as soon as the slow handler has returned.
  const Time slow_end = first + 50 * kMillisecond;
  EXPECT_GT(handler_log.entries[1], slow_end);
  EXPECT_LT(handler_log.entries[1], slow_end + 10 * kMicrosecond);
  EXPECT_EQ(handler_log.entries[2], start + Due(4)) << "later ticks keep their own times";
  EXPECT_EQ(lost, 1u);
}

TEST(Interrupts, NoFurtherTickBeforeTheEndOfInterrupt) {
  handler_log = {};
  Time eoi_at = 0;
  RunCode({}, [&] {
    SetInterruptVector(8, NoEoiHandler);
    SetTimer(23864);
    DelayMilliseconds(100);
    EXPECT_EQ(handler_log.calls, 1) << "the in-service bit holds back every later tick";
    eoi_at = Now();
    PortWrite8(0x20, 0x20);  // the held request is taken at once
    EXPECT_EQ(handler_log.calls, 2);
  });
  EXPECT_EQ(handler_log.entries[1], eoi_at);
}

TEST(Interrupts, FlagHoldsOneRequestUntilEnabled) {
  handler_log = {};
  RunCode({}, [&] {
    SetInterruptVector(8, CountingHandler);
    SetTimer(23864);
    DisableInterrupts();
    DelayMilliseconds(90);  // four ticks fall due, one is held
    EXPECT_EQ(handler_log.calls, 0);
    EXPECT_FALSE(SaveInterruptState());
    RestoreInterruptState(true);
    EXPECT_EQ(handler_log.calls, 1);
  });
}

TEST(Interrupts, MaskedLineIsNotDelivered) {
  handler_log = {};
  RunCode({}, [&] {
    SetInterruptVector(8, CountingHandler);
    SetTimer(23864);
    PortWrite8(0x21, 0x01);
    DelayMilliseconds(100);
    EXPECT_EQ(handler_log.calls, 0);
    EXPECT_EQ(PortRead8(0x21), 0x01);
    PortWrite8(0x21, 0x00);
    EXPECT_EQ(handler_log.calls, 1);
  });
}

TEST(Interrupts, HandlerRunsInsideAnOperationAtItsDueTime) {
  handler_log = {};
  Time write_start = 0;
  Time write_end = 0;
  RunCode({}, [&] {
    SetInterruptVector(8, CountingHandler);
    DelayMilliseconds(50);
    write_start = Now();
    static const uint8_t kLine[1000] = {};
    ConsoleWrite(kLine, sizeof kLine);  // 20 ms, across the boot tick at 54.9 ms
    write_end = Now();
  });
  ASSERT_EQ(handler_log.calls, 1);
  EXPECT_EQ(handler_log.entries[0], kBootPeriod);
  const Time handler_time = costs::kPortAccess + costs::kInterruptCall;
  EXPECT_EQ(write_end - write_start, 1000 * costs::kConsoleByte + handler_time);
}

TEST(Interrupts, SoftwareInterruptRunsAtOnceWithTheFlagCleared) {
  handler_log = {};
  bool after = false;
  RunCode({}, [&] {
    SetInterruptVector(0x60, FlagProbe);
    RaiseInterrupt(0x60);
    after = SaveInterruptState();
    RaiseInterrupt(0x61);  // a vector nobody set: the BIOS's empty handler
  });
  EXPECT_EQ(handler_log.calls, 1);
  EXPECT_EQ(handler_log.flag_inside, std::vector<bool>{false});
  EXPECT_TRUE(after);
}

int user_ticks = 0;
void UserTimerHook() { ++user_ticks; }

TEST(Interrupts, BiosHandlerCountsRaisesUserHookAndAcknowledges) {
  user_ticks = 0;
  uint32_t bios_ticks = 0;
  RecordingHooks hooks;
  RunCode(
      {},
      [&] {
        SetInterruptVector(0x1C, UserTimerHook);
        DelayMilliseconds(1000);
        bios_ticks = CurrentMachineCore().BiosState().Ticks();
      },
      &hooks);
  EXPECT_EQ(bios_ticks, 18u);
  EXPECT_EQ(user_ticks, 18);
  int eois = 0;
  for (const std::string& line : hooks.TraceLines()) eois += line == "out 20 20";
  EXPECT_EQ(eois, 18);
}

// The player's way: its own handler acknowledges, then chains to the BIOS
// through a spare vector, whose second acknowledgement finds nothing in service.
void ChainingHandler() {
  PortWrite8(0x20, 0x20);
  ++handler_log.calls;
  RaiseInterrupt(0xEF);
}

TEST(Interrupts, ChainedBiosHandlerStillCounts) {
  handler_log = {};
  uint32_t bios_ticks = 0;
  RunCode({}, [&] {
    SetInterruptVector(0xEF, GetInterruptVector(8));
    SetInterruptVector(8, ChainingHandler);
    DelayMilliseconds(1000);
    bios_ticks = CurrentMachineCore().BiosState().Ticks();
  });
  EXPECT_EQ(handler_log.calls, 18);
  EXPECT_EQ(bios_ticks, 18u);
}

}  // namespace
