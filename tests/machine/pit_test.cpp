/*
 * Checks the timer in two ways: most tests drive a bare Pit through port writes stamped with
 * chosen times, and the last runs a whole machine and notes when its timer interrupts arrive. The
 * bare Pit is moved on by hand: ConsumeTick takes the pending tick and NextDue then gives the one
 * after it. Times are whole picoseconds with the fraction cut off, so the expected values are
 * exact.
 */
#include "machine/pit.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/machine_harness.h"
#include "machine/machine_core.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kChannel0LowHighMode2 = 0x34;

void Program(Pit& pit, uint16_t divisor, Time at) {
  pit.Out(Pit::kControlPort, kChannel0LowHighMode2, at);
  pit.Out(Pit::kChannel0Port, static_cast<uint8_t>(divisor), at);
  pit.Out(Pit::kChannel0Port, static_cast<uint8_t>(divisor >> 8), at);
}

// Takes n - 1 ticks and leaves tick n pending; for n = 1 it takes none.
Time NthDue(Pit& pit, int n) {
  for (int i = 1; i < n; ++i) pit.ConsumeTick();
  return pit.NextDue();
}

// Due times are start + k * divisor * 88,000,000 / 105 ps, each from the start:
// adding a rounded period k times would drift (1000 * 20000304761 != the last row).
TEST(Pit, TicksFallDueAtExactMultiplesOfTheDivisor) {
  struct Case {
    uint16_t divisor;  // 0 is the power-on count, 65,536
    Time start;
    int tick;
    Time due;
  };
  const Case cases[] = {
      {0, 0, 1, 54'925'409'523},
      {0, 0, 2, 109'850'819'047},
      {23864, 5 * kMicrosecond, 1, 5 * kMicrosecond + 20'000'304'761},
      {23864, 5 * kMicrosecond, 50, 5 * kMicrosecond + 1'000'015'238'095},
      {23864, 5 * kMicrosecond, 1000, 5 * kMicrosecond + 20'000'304'761'904},
  };
  for (const Case& c : cases) {
    Pit pit(0);
    // The rows with divisor 0 and start 0 write nothing, so they test the count the timer powers
    // on with.
    if (c.divisor != 0 || c.start != 0) Program(pit, c.divisor, c.start);
    EXPECT_EQ(NthDue(pit, c.tick), c.due) << "divisor " << c.divisor << " tick " << c.tick;
  }
}

TEST(Pit, PowersOnAtCountZero) {
  Pit pit(0);
  EXPECT_EQ(pit.Divisor(), Pit::kZeroCount);
  EXPECT_EQ(pit.NextDue(), 54'925'409'523);
}

TEST(Pit, ControlWordAndCountRestartTheChannel) {
  Pit pit(0);
  Program(pit, 23864, 0);
  pit.ConsumeTick();  // the tick at 20.0003 ms
  const Time again = 30 * kMillisecond;
  pit.Out(Pit::kControlPort, kChannel0LowHighMode2, again);
  EXPECT_EQ(pit.NextDue(), kNever) << "the counter waits for its new count";
  pit.Out(Pit::kChannel0Port, static_cast<uint8_t>(11932 & 0xFF), again);
  EXPECT_EQ(pit.NextDue(), kNever) << "only half the count is written";
  // The high byte comes a microsecond after the low one, so the next check shows that the period
  // runs from the byte that completes the count.
  pit.Out(Pit::kChannel0Port, static_cast<uint8_t>(11932 >> 8), again + kMicrosecond);
  EXPECT_EQ(pit.NextDue(), again + kMicrosecond + 10'000'152'380);
  EXPECT_EQ(pit.Divisor(), 11932u);
}

TEST(Pit, CountWithoutControlWordWaitsForTheNextReload) {
  Pit pit(0);
  Program(pit, 23864, 0);
  pit.Out(Pit::kChannel0Port, static_cast<uint8_t>(11932 & 0xFF), kMillisecond);
  pit.Out(Pit::kChannel0Port, static_cast<uint8_t>(11932 >> 8), kMillisecond);
  const Time reload = 20'000'304'761;
  EXPECT_EQ(pit.NextDue(), reload) << "the running period is not cut short";
  pit.ConsumeTick();
  // The new period is added to the reload time already cut to whole picoseconds: 20,000,304,761 +
  // 10,000,152,380. Summing the exact fractions first would give one picosecond more.
  EXPECT_EQ(pit.NextDue(), reload + 10'000'152'380);
}

TEST(Pit, LowByteOnlyAccessAndCountRead) {
  Pit pit(0);
  pit.Out(Pit::kControlPort, 0x14, 0);  // channel 0, low byte only, mode 2
  pit.Out(Pit::kChannel0Port, 100, 0);
  EXPECT_EQ(pit.Divisor(), 100u);
  EXPECT_EQ(pit.NextDue(), Time{100} * 88'000'000 / 105);
  // Latch the count 25 input clocks later: 75 remain.
  pit.Out(Pit::kControlPort, 0x00, Time{25} * 88'000'000 / 105 + 1);
  // The read is stamped with time 0, when 100 would remain, so 75 can only be the latched value.
  // The extra picosecond above makes up for the fraction the division cuts off, which would leave
  // the latch just short of 25 clocks.
  EXPECT_EQ(pit.In(Pit::kChannel0Port, 0), 75);
}

// A handler that notes when each timer interrupt arrives.
std::vector<Time> arrivals;
void NoteArrival() {
  arrivals.push_back(CurrentMachineCore().Now());
  PortWrite8(0x20, 0x20);
}

TEST(Pit, InterruptsArriveAtTheirDueTimesAtEveryRate) {
  struct Case {
    uint16_t divisor;
    int ticks_in_ten_seconds;  // 10 s * 1,193,181.8 / divisor, rounded down
  };
  // At 23864 the 500th tick would fall due 10.00015 s after the start, just outside the delay,
  // hence 499.
  for (const Case c : {Case{0, 182}, Case{23864, 499}, Case{1193, 10001}}) {
    arrivals.clear();
    Time start = 0;
    RunCode({}, [&] {
      DisableInterrupts();
      SetInterruptVector(8, NoteArrival);
      PortWrite8(0x43, kChannel0LowHighMode2);
      PortWrite8(0x40, static_cast<uint8_t>(c.divisor));
      start = CurrentMachineCore().Now();
      PortWrite8(0x40, static_cast<uint8_t>(c.divisor >> 8));
      EnableInterrupts();
      DelayMilliseconds(10000);
    });
    const Time period = (c.divisor == 0 ? 65536 : c.divisor) * Time{88'000'000} / 105;
    ASSERT_EQ(static_cast<int>(arrivals.size()), c.ticks_in_ten_seconds) << c.divisor;
    EXPECT_EQ(arrivals[0], start + period) << c.divisor;
  }
}

}  // namespace
