// Volume ramps and stopping a voice, as register writes and on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "card_fixture.h"
#include "machine/gf1/gf1.h"
#include "player/player.h"

namespace card_test {
namespace {

// Stands at the default base 240h, the same one ReadyCard sets.
const Expect e;

// The writes shared by every ramp. low and high are the lower and upper bound whichever way the
// volume moves; the direction is bit 40h of control, which is written twice with a settling pause
// between.
Lines Ramp(uint8_t low, uint8_t high, uint8_t rate, uint8_t control) {
  return e.Reg8(0x07, low) + e.Reg8(0x08, high) + e.Reg8(0x06, rate) + e.Reg8(0x0D, control) +
         Expect::Settle() + e.Reg8(0x0D, control);
}

TEST(RampVolume, WritesEachPathInOrder) {
  struct Case {
    const char* name;
    uint8_t voice, from, to, slow;
    Lines expected;
  };
  // Levels 0, 16, 40 and 64 stand for bounds 04h, C3h, D4h and DFh, and 17 shares C3h with 16. The
  // rate is 63, or 31 when slow. A downward ramp first writes 03h to register 0Dh.
  const Case cases[] = {
      {"equal levels go up", 3, 0, 0, 0, e.Voice(3) + Ramp(0x04, 0x04, 63, 0x00)},
      {"up, slow", 1, 0, 64, 1, e.Voice(1) + Ramp(0x04, 0xDF, 31, 0x00)},
      {"up from a level", 0, 16, 17, 0, e.Voice(0) + Ramp(0xC3, 0xC3, 63, 0x00)},
      {"down stops the ramp first", 2, 40, 16, 0,
       e.Voice(2) + e.Reg8(0x0D, 0x03) + Ramp(0xC3, 0xD4, 63, 0x40)},
      {"down to silence, slow", 15, 64, 0, 1,
       e.Voice(15) + e.Reg8(0x0D, 0x03) + Ramp(0x04, 0xDF, 31, 0x40)},
      {"a level above 64 ramps to 64", 4, 0, 200, 0, e.Voice(4) + Ramp(0x04, 0xDF, 63, 0x00)},
  };
  for (const Case& c : cases) {
    uint8_t level_after = 0;
    const Lines trace = TraceOf(
        [&] {
          ReadyCard();
          // Setting the stored level directly gives RampVolume its starting point without running
          // another ramp.
          ChannelState.VolumeLevel[c.voice] = c.from;
        },
        [&] {
          RampVolume(c.voice, c.to, kNoWait, c.slow);
          level_after = ChannelState.VolumeLevel[c.voice];
        });
    EXPECT_EQ(trace, c.expected) << c.name;
    // The level kept is the limited one: a request for 200 leaves 64.
    EXPECT_EQ(level_after, c.to > 64 ? 64 : c.to) << c.name;
  }
}

TEST(RampVolume, AVoiceAbove15IsIgnored) {
  uint8_t levels[16] = {};
  const Lines trace = TraceOf(ReadyCard, [&] {
    RampVolume(16, 30, kWait, kFast);
    StopVoice(16);
    std::copy(std::begin(ChannelState.VolumeLevel), std::end(ChannelState.VolumeLevel), levels);
  });
  // Voices run from 0 to 15, so 16 is the first one refused, by both calls and before any port
  // access.
  EXPECT_TRUE(trace.empty());
  for (uint8_t level : levels) EXPECT_EQ(level, 0);
}

// After the ramp's writes, polls of four accesses each: the voice written
// twice, 8Dh selected, the data read; the last read, and only it, has bit 0.
void ExpectPollsUntilStopped(const Lines& polls, uint8_t voice) {
  ASSERT_FALSE(polls.empty());
  // A group cut short would make the reads at i + 3 run past the end.
  ASSERT_EQ(polls.size() % 4, 0u);
  const std::string read_prefix = "in " + Hex(e.base + 0x105u) + " ";
  for (size_t i = 0; i < polls.size(); i += 4) {
    EXPECT_EQ(Lines(polls.begin() + i, polls.begin() + i + 3),
              e.Voice(voice) + e.Voice(voice) + e.Out(0x103, 0x8D));
    ASSERT_EQ(polls[i + 3].rfind(read_prefix, 0), 0u) << polls[i + 3];
    const unsigned value = std::stoul(polls[i + 3].substr(read_prefix.size()), nullptr, 16);
    // With 12 lines, the polls at 0 and 4 must read bit 0 clear and the one at 8 must read it set.
    EXPECT_EQ((value & 0x01) != 0, i + 4 == polls.size()) << i / 4;
  }
}

TEST(RampVolume, WaitingPollsRampControlUntilTheCardReportsTheStop) {
  struct Case {
    uint8_t from, to, slow;
    Lines writes;
  };
  const Case cases[] = {
      {0, 64, 0, e.Voice(5) + Ramp(0x04, 0xDF, 63, 0x00)},
      {64, 0, 1, e.Voice(5) + e.Reg8(0x0D, 0x03) + Ramp(0x04, 0xDF, 31, 0x40)},
      {0, 0, 1, e.Voice(5) + Ramp(0x04, 0x04, 31, 0x00)},
  };
  for (const Case& c : cases) {
    uint16_t volume = 0;
    const Lines trace = TraceOf(
        [&] {
          ReadyCard();
          // A start above 0 is reached by a real ramp, waited for, so the card's own volume is
          // there as well as the stored level. These accesses come before TraceOf's mark and are
          // not in the trace.
          if (c.from) RampVolume(5, c.from, kWait, kFast);
        },
        [&] {
          RampVolume(5, c.to, kWait, c.slow);
          volume = RunningCard().VoiceVolume(5);
        });
    ASSERT_GT(trace.size(), c.writes.size());
    EXPECT_EQ(Lines(trace.begin(), trace.begin() + c.writes.size()), c.writes);
    ExpectPollsUntilStopped(Lines(trace.begin() + c.writes.size(), trace.end()), 5);
    // The card stopped the ramp within one step of its bound.
    const int bound = (c.to ? 0xDF : 0x04) << 4;
    // The bound register is the top eight bits of a 12-bit volume, so DFh is compared as DF0h. The
    // distance allowed is the ramp's rate, 31 or 63.
    EXPECT_LE(std::abs((volume >> 4) - bound), c.slow ? 31 : 63) << std::hex << volume;
  }
}

TEST(RampVolume, WaitingOnAVoiceTheCardDoesNotRunGivesUp) {
  // ResetCard leaves the card running 15 voices, 0 to 14: voice 15's ramp never
  // moves, and the wait ends after a bounded number of polls.
  uint8_t level = 0;
  const Lines trace = TraceOf(ReadyCard, [&] {
    RampVolume(15, 64, kWait, kFast);
    level = ChannelState.VolumeLevel[15];
  });
  const Lines writes = e.Voice(15) + Ramp(0x04, 0xDF, 63, 0x00);
  // Also keeps the unsigned subtraction below from wrapping.
  ASSERT_GT(trace.size(), writes.size());
  // Four accesses a poll make 65536 in all before the wait gives up.
  EXPECT_EQ((trace.size() - writes.size()) / 4, 16384u);
  // The level asked for is stored even though the card never reached it.
  EXPECT_EQ(level, 64);
}

TEST(StopVoice, SetsTheStopBitsAndClearsTheWaveInterrupt) {
  struct Case {
    uint8_t control;  // as the card reads it
    uint8_t written;
  };
  // Stopping sets bits 0 and 1 and clears bit 5: 28h becomes 08h, then 0Bh. 5Bh already has both
  // stop bits and no bit 5, so it is written back unchanged.
  for (const Case c : {Case{0x28, 0x0B}, Case{0x08, 0x0B}, Case{0x00, 0x03}, Case{0x5B, 0x5B}}) {
    uint8_t after = 0;
    const Lines trace = TraceOf(
        [&] {
          ReadyCard();
          StartVoice(6, c.control, 0, 0, 0x1000);  // frequency 0: it stays where it starts
        },
        [&] {
          StopVoice(6);
          after = RunningCard().VoiceControl(6);
        });
    // The control byte is read first, through register 80h, so that its other bits survive the
    // write.
    EXPECT_EQ(trace, e.Voice(6) + e.Read8(0x00, c.control) + e.Reg8(0x00, c.written) +
                         Expect::Settle() + e.Reg8(0x00, c.written))
        << std::hex << int(c.control);
    EXPECT_EQ(after, c.written);
  }
}

}  // namespace
}  // namespace card_test
