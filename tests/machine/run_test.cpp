// One run of a program: delays, idle skips, pacing, StopAt, ProcessExit and
// a second run on the same machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixtures/machine_harness.h"
#include "machine/costs.h"
#include "machine/machine_core.h"
#include "platform/platform.h"

namespace {

constexpr Time kBootPeriod = 54'925'409'523;
// A BIOS key word: scan code 39h in the high byte, ASCII 20h in the low byte.
constexpr uint16_t kSpaceKey = 0x3920;

Time Now() { return CurrentMachineCore().Now(); }
uint32_t BiosTicks() { return CurrentMachineCore().BiosState().Ticks(); }

TEST(Delay, LastsItsLengthAndRunsTheTicksInside) {
  Time start = 0;
  Time end = 0;
  uint32_t ticks = 0;
  RunCode({}, [&] {
    start = Now();
    DelayMilliseconds(1000);
    end = Now();
    ticks = BiosTicks();
  });
  EXPECT_EQ(start, 0);
  // The timer handlers that run inside the delay use up part of its length and do not add to it.
  EXPECT_EQ(end, 1000 * kMillisecond);
  EXPECT_EQ(ticks, 18u);  // 1000 ms / 54.925 ms
}

TEST(Delay, KeepsItsLengthWithInterruptsDisabled) {
  uint32_t during = 0;
  uint32_t after = 0;
  Time length = 0;
  RunCode({}, [&] {
    DisableInterrupts();
    const Time start = Now();
    // Nine boot ticks fall due in 500 ms (9 * 54.925 = 494.3 ms), but the controller keeps a
    // single request for the line, so eight of them are lost.
    DelayMilliseconds(500);
    length = Now() - start;
    during = BiosTicks();
    EnableInterrupts();  // the one held tick
    after = BiosTicks();
  });
  EXPECT_EQ(length, 500 * kMillisecond);
  EXPECT_EQ(during, 0u);
  EXPECT_EQ(after, 1u);
}

// Idle is asked to move in steps of at most one microsecond: the machine then
// polls as a plain loop would.
class NoSkipHooks : public RecordingHooks {
 public:
  Time Idle(Time now, Time next) override { return std::min(next, now + kMicrosecond); }
};

struct KeyLoopResult {
  int polls = 0;
  Time seen_at = 0;
  uint32_t ticks_when_seen = 0;
  std::vector<Time> ticks_at;
};
KeyLoopResult key_loop;

// Sends no end of interrupt itself: the BIOS handler, reached through vector 0xEF, counts the tick
// and acknowledges it.
void NoteTick() {
  key_loop.ticks_at.push_back(Now());
  RaiseInterrupt(0xEF);
}

void WaitForKey() {
  // The BIOS handler must be saved before vector 8 is replaced. In the other order 0xEF would lead
  // back to NoteTick, which would then raise itself without end.
  SetInterruptVector(0xEF, GetInterruptVector(8));
  SetInterruptVector(8, NoteTick);
  while (!KeyWaiting()) ++key_loop.polls;
  // Read after the successful poll, so it includes the cost of that poll.
  key_loop.seen_at = Now();
  key_loop.ticks_when_seen = BiosTicks();
}

TEST(IdleSkip, KeyWaitSeesTheSameAsPlainPolling) {
  const Time key_at = 300 * kMillisecond;
  // Each call clears the shared log and builds a fresh machine, so the two runs differ only in how
  // far Idle lets the clock move.
  auto run = [&](RecordingHooks* hooks) {
    key_loop = {};
    Machine machine(MachineConfig{}, hooks);
    machine.ScheduleKey(key_at, kSpaceKey);
    machine.Run(Program{nullptr, WaitForKey});
    return key_loop;
  };
  NoSkipHooks plain_hooks;
  RecordingHooks skip_hooks;
  const KeyLoopResult plain = run(&plain_hooks);
  const KeyLoopResult skipped = run(&skip_hooks);
  EXPECT_EQ(skipped.ticks_at, plain.ticks_at);
  EXPECT_EQ(skipped.ticks_when_seen, plain.ticks_when_seen);
  // The fifth boot tick is due at 274.6 ms and the sixth at 329.6 ms, either side of the key at
  // 300 ms.
  EXPECT_EQ(skipped.ticks_when_seen, 5u);
  EXPECT_GE(plain.seen_at, key_at);
  EXPECT_GE(skipped.seen_at, key_at);
  // The poll before the key skips to it; the next one sees it.
  EXPECT_EQ(skipped.seen_at - key_at, 2 * costs::kKeyboardTest);
  // A plain poll may start its idle step just before the key and so see it later than the skipping
  // run does, by less than the one microsecond a step can last.
  EXPECT_LT(plain.seen_at - key_at, 2 * costs::kKeyboardTest + kMicrosecond);
  EXPECT_GT(plain.polls, 10000);
  EXPECT_LT(skipped.polls, 100) << "one poll per tick, retrace or key";
}

TEST(Keyboard, BufferHoldsFifteenKeys) {
  RecordingHooks hooks;
  Machine machine(MachineConfig{}, &hooks);
  // Every key gets its own code, so the peek below shows which end gives way when the buffer is
  // full: the oldest keys stay and the newcomers are dropped.
  for (int i = 0; i < 20; ++i) machine.PressKey(static_cast<uint16_t>(0x1E61 + i));
  EXPECT_EQ(machine.Core().Keys().KeysWaiting(), 15);
  EXPECT_EQ(machine.Core().Keys().PeekKey(), 0x1E61);
  EXPECT_EQ(machine.Core().Keys().DroppedKeys(), 5u);
}

class PaceHooks : public RecordingHooks {
 public:
  std::vector<Time> paced;
  void Pace(Time now) override { paced.push_back(now); }
};

TEST(Pace, CalledAtLeastEveryMillisecondWhileRunningFlatOut) {
  PaceHooks hooks;
  RunCode(
      {},
      [] {
        for (int i = 0; i < 20000; ++i) PortRead8(0x300);  // 20 ms of port reads
        BiosSetVideoMode(0x13);                            // one 20 ms operation
      },
      &hooks);
  // The two halves last about 40 ms together. The second is a single operation, so the host must
  // also be called while it is in progress, not just between operations.
  ASSERT_GE(hooks.paced.size(), 39u);
  for (size_t i = 1; i < hooks.paced.size(); ++i)
    EXPECT_LE(hooks.paced[i] - hooks.paced[i - 1], kMillisecond) << i;
}

void SpinOnPorts() {
  for (;;) PortRead8(0x300);
}
// With the flag cleared no timer handler can run, so the stop must not depend on an interrupt
// being delivered.
void SpinWithoutInterrupts() {
  DisableInterrupts();
  for (;;) KeyWaiting();
}
void StuckHandler() {
  for (;;) PortRead8(0x300);
}
// The boot tick at 54.9 ms falls in the sixth delay and enters StuckHandler, which neither returns
// nor acknowledges. The stop therefore has to unwind a handler nested inside a delay.
void SpinInAHandler() {
  SetInterruptVector(8, StuckHandler);
  for (;;) DelayMilliseconds(10);
}

TEST(StopAt, EndsAnySpinWithExitCode124) {
  for (void (*spin)() : {SpinOnPorts, SpinWithoutInterrupts, SpinInAHandler}) {
    MachineConfig config;
    config.StopAt = 200 * kMillisecond;
    const RunOutcome out = RunProgram(config, spin);
    EXPECT_EQ(out.ExitCode, 124);
    EXPECT_TRUE(out.Stopped);
    // The clock must stand exactly at the limit, even when that falls in the middle of an
    // operation.
    EXPECT_EQ(out.EndedAt, 200 * kMillisecond);
  }
}

// A program that leaves everything in a mess: its own timer handler, the
// flag cleared, a request in service, heap taken, and a global changed.
int program_global = 0;
// Given to Program as its first member, to reset the global for each run. Without it the second
// run would find the 2 that the first one left.
void ZeroProgramGlobal() { program_global = 0; }

// The initial values all differ from what the test expects, so a field that LookAround never
// filled in makes the test fail.
struct SecondRunView {
  int global_at_start = -1;
  bool flag = false;
  bool bios_vector = false;
  uint32_t heap = 0;
  uint32_t ticks_in_a_second = 0;
} view;

void MessyExit() { ProcessExit(42); }
void MessyHandler() {
  MemoryBlock block{};
  HeapAllocate(1000, &block);
  ++program_global;
  ProcessExit(3);  // inside the handler, before any end of interrupt
}
// Raises the global to 1, then polls until the first boot tick enters MessyHandler, which raises
// it to 2 and ends the run from there.
void MessyProgram() {
  ++program_global;
  SetInterruptVector(8, MessyHandler);
  for (;;) KeyWaiting();
}
void LookAround() {
  view.global_at_start = program_global;
  view.flag = SaveInterruptState();
  view.bios_vector = GetInterruptVector(8) == &Bios::TimerHandler;
  view.heap = HeapLargestFree();
  // Taking the difference counts just the ticks of this delay. A timer request still in service
  // from the run before would hold them all back and give 0.
  const uint32_t before = BiosTicks();
  DelayMilliseconds(1000);
  view.ticks_in_a_second = BiosTicks() - before;
}

TEST(Exit, EndsTheRunNotTheTestProcess) {
  const RunOutcome out = RunProgram({}, MessyExit);
  EXPECT_EQ(out.ExitCode, 42);
  EXPECT_FALSE(out.Stopped);
  const RunOutcome normal = RunCode({}, [] {});
  EXPECT_EQ(normal.ExitCode, 0) << "returning from the program is exit code 0";
}

TEST(Exit, SecondRunStartsClean) {
  view = {};
  // Both runs use this one machine, since a new one would start clean in any case.
  Machine machine(MachineConfig{});
  const RunResult first = machine.Run(Program{ZeroProgramGlobal, MessyProgram});
  EXPECT_EQ(first.ExitCode, 3);
  EXPECT_EQ(program_global, 2);
  const RunResult second = machine.Run(Program{ZeroProgramGlobal, LookAround});
  EXPECT_EQ(second.ExitCode, 0);
  EXPECT_EQ(view.global_at_start, 0);
  EXPECT_TRUE(view.flag);
  EXPECT_TRUE(view.bios_vector);
  // The 1,000 bytes MessyHandler took and never freed must be available again.
  EXPECT_EQ(view.heap, 600000u);
  EXPECT_EQ(view.ticks_in_a_second, 18u) << "nothing left in service from the first run";
}

TEST(Config, ValidationNamesTheSettingAndValue) {
  struct Case {
    MachineConfig config;
    const char* message;  // empty: valid
  };
  // Applies one change to a default configuration, which the first row shows to be valid, so a
  // message can only come from the changed setting.
  auto with = [](auto change) {
    MachineConfig config;
    change(config);
    return config;
  };
  const Case cases[] = {
      {MachineConfig{}, ""},
      {with([](MachineConfig& c) { c.CardBase = 0x210; }), ""},
      {with([](MachineConfig& c) { c.CardBase = 0x208; }),
       "card base 208h is not one of 210h to 280h in steps of 10h"},
      {with([](MachineConfig& c) { c.CardBase = 0x290; }),
       "card base 290h is not one of 210h to 280h in steps of 10h"},
      {with([](MachineConfig& c) { c.CardMemoryKib = 768; }), ""},
      {with([](MachineConfig& c) { c.CardMemoryKib = 300; }),
       "card memory 300 KiB is not 256, 512, 768 or 1024 KiB"},
      {with([](MachineConfig& c) { c.HeapBytes = 655360; }), ""},
      {with([](MachineConfig& c) { c.HeapBytes = 655361; }),
       "heap 655361 bytes is more than 655360 bytes"},
      {with([](MachineConfig& c) { c.Directory = "/no/such/folder"; }),
       "directory /no/such/folder does not exist or is not a folder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidateConfig(c.config), c.message);
  }
}

}  // namespace
