#include "hosts/window/real_time_pacer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hosts/common/hook_fan_out.h"

namespace {

// A wall clock that moves only when told to, or when the pacer sleeps on it.
class FakeClock : public WallClock {
 public:
  Time Now() override { return now_; }
  void SleepUntil(Time wall) override {
    sleeps.push_back(wall);
    now_ = std::max(now_, wall);
  }
  void Advance(Time by) { now_ += by; }

  std::vector<Time> sleeps;

 private:
  Time now_ = 5 * kSecond;  // an arbitrary start: the pacer must not assume 0
};

// Input on the fake clock: a key arrives when the wall clock reaches `key_at`.
class FakeInput : public InputWaiter {
 public:
  explicit FakeInput(FakeClock& clock) : clock_(clock) {}
  void Poll() override { ++polls; }
  bool WaitFor(Time duration) override {
    const Time until = clock_.Now() + duration;
    if (key_at && *key_at <= until) {
      clock_.Advance(std::max<Time>(0, *key_at - clock_.Now()));
      key_at.reset();
      return true;
    }
    clock_.Advance(duration);
    return false;
  }

  std::optional<Time> key_at;  // wall time
  int polls = 0;

 private:
  FakeClock& clock_;
};

TEST(RealTimePacer, SleepsWhenTheMachineIsAheadAndRunsOnWhenBehind) {
  FakeClock clock;
  RealTimePacer pacer(clock, nullptr);
  const Time start = clock.Now();
  pacer.Pace(0);                      // anchors machine time 0 to now
  pacer.Pace(RealTimePacer::kSlack);  // within the slack: no sleep
  EXPECT_TRUE(clock.sleeps.empty());
  pacer.Pace(10 * kMillisecond);  // ahead: sleep until the wall clock gets there
  EXPECT_EQ(clock.sleeps, std::vector<Time>{start + 10 * kMillisecond});
  clock.Advance(50 * kMillisecond);  // the host fell behind
  pacer.Pace(20 * kMillisecond);
  EXPECT_EQ(clock.sleeps.size(), 1u);
}

TEST(RealTimePacer, IdleSleepsUntilTheNextEventOrReturnsAtOnceWhenBehind) {
  FakeClock clock;
  RealTimePacer pacer(clock, nullptr);
  const Time start = clock.Now();
  EXPECT_EQ(pacer.Idle(0, 3 * kMillisecond), 3 * kMillisecond);
  EXPECT_EQ(clock.Now(), start + 3 * kMillisecond);
  clock.Advance(20 * kMillisecond);  // behind by 20 ms
  EXPECT_EQ(pacer.Idle(4 * kMillisecond, 10 * kMillisecond), 10 * kMillisecond);
  EXPECT_EQ(clock.Now(), start + 23 * kMillisecond);  // no sleep
}

TEST(RealTimePacer, AFarOffEventIsWaitedForInSteps) {
  FakeClock clock;
  RealTimePacer pacer(clock, nullptr);
  const Time start = clock.Now();
  EXPECT_EQ(pacer.Idle(0, kNever), RealTimePacer::kLongestIdle);
  EXPECT_EQ(clock.Now(), start + RealTimePacer::kLongestIdle);
}

TEST(RealTimePacer, AKeyCutsTheSleepShortAtTheTimeItArrives) {
  FakeClock clock;
  FakeInput input(clock);
  RealTimePacer pacer(clock, &input);
  const Time start = clock.Now();
  pacer.Pace(0);
  input.key_at = start + 4 * kMillisecond;
  EXPECT_EQ(pacer.Idle(1 * kMillisecond, 14 * kMillisecond), 4 * kMillisecond);
  // With the machine ahead of the wall clock, a key leaves the clock where it is.
  input.key_at = clock.Now();
  EXPECT_EQ(pacer.Idle(9 * kMillisecond, 14 * kMillisecond), 9 * kMillisecond);
}

TEST(RealTimePacer, LooksForKeysWhileRunningFlatOut) {
  FakeClock clock;
  FakeInput input(clock);
  RealTimePacer pacer(clock, &input);
  pacer.Pace(0);
  clock.Advance(200 * kMillisecond);  // behind, but not stalled
  for (Time t = 0; t < 100 * kMillisecond; t += kMillisecond) pacer.Pace(t);
  EXPECT_GE(input.polls, 15);
  EXPECT_LE(input.polls, 25);  // every 5 ms of machine time, not every call
}

TEST(RealTimePacer, GivesUpTimeLostInAStallInsteadOfRushing) {
  FakeClock clock;
  RealTimePacer pacer(clock, nullptr);
  const Time start = clock.Now();
  pacer.Pace(0);
  clock.Advance(2 * kSecond);  // the host stalled
  pacer.Pace(kMillisecond);    // far behind: the lost time is dropped
  pacer.Pace(20 * kMillisecond);
  EXPECT_EQ(clock.sleeps, std::vector<Time>{start + 2 * kSecond + 19 * kMillisecond});
}

TEST(HookFanOut, IdleTakesTheEarliestTimeAnyHookWants) {
  struct Stopper : HostHooks {
    Time at;
    explicit Stopper(Time t) : at(t) {}
    Time Idle(Time, Time next) override { return std::min(at, next); }
  };
  Stopper late(9 * kMillisecond), early(5 * kMillisecond);
  HostHooks plain;
  HookFanOut hooks;
  hooks.Add(&plain);
  hooks.Add(&late);
  hooks.Add(&early);
  EXPECT_EQ(hooks.Idle(kMillisecond, 7 * kMillisecond), 5 * kMillisecond);
  EXPECT_EQ(hooks.Idle(kMillisecond, 3 * kMillisecond), 3 * kMillisecond);
}

}  // namespace
