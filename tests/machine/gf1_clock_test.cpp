// The card's frame clock: the output rate the active-voice register sets, and
// exact frame counts across rate changes and however often the host collects.
#include <gtest/gtest.h>

#include "gf1_fixture.h"
#include "machine/gf1/gf1_frame_clock.h"

namespace {

TEST(Gf1Clock, ActiveVoiceRegisterSetsTheOutputRate) {
  struct Case {
    uint8_t value;
    int voices;
    uint64_t frames_in_two_seconds;
  };
  const Case cases[] = {
      {0xCD, 14, 88200}, {0xCE, 15, 82320}, {0xCF, 16, 77175},
      {0xDF, 32, 38587}, {0xED, 14, 88200},  // bits 7..5 are ignored
      {0xC3, 14, 88200},                     // fewer than 14 voices run 14
      {0xC0, 14, 88200},
  };
  for (const Case& c : cases) {
    Gf1Fixture rig;
    rig.Reg8(0x4C, 0x01);
    rig.Reg8(0x0E, c.value);
    EXPECT_EQ(rig.card.ActiveVoices(), c.voices) << std::hex << int(c.value);
    EXPECT_DOUBLE_EQ(rig.card.FramesPerSecond(), 617400.0 / c.voices);
    rig.card.CatchUp(2 * kSecond);
    EXPECT_EQ(rig.card.FramesRendered(), c.frames_in_two_seconds) << std::hex << int(c.value);
    EXPECT_EQ(rig.audio.Frames(), c.frames_in_two_seconds);
    ASSERT_FALSE(rig.audio.Rates.empty());
    EXPECT_DOUBLE_EQ(rig.audio.Rates.back(), 617400.0 / c.voices);
    EXPECT_EQ(rig.Read8(0x0E), 0xE0 | (c.value & 0x1F));
  }
}

TEST(Gf1Clock, PowerOnRunsFourteenVoicesFromTimeZero) {
  Gf1Fixture rig;
  rig.card.CatchUp(kSecond);
  EXPECT_EQ(rig.card.FramesRendered(), 44100u);
  EXPECT_EQ(rig.card.ActiveVoices(), 14);
}

TEST(Gf1Clock, ARateChangeCarriesThePartFrameOver) {
  Gf1Fixture rig;
  rig.Reg8(0x4C, 0x01);
  rig.Reg8(0x0E, 0xCF);  // 16 voices: 38,587.5 frames in the first second
  rig.now = kSecond;
  rig.Reg8(0x0E, 0xDF);  // 32 voices: 19,293.75 in the next
  EXPECT_EQ(rig.card.FramesRendered(), 38587u);
  rig.card.CatchUp(2 * kSecond);
  // The half frame standing at the change plus 19,293.75 more.
  EXPECT_EQ(rig.card.FramesRendered(), 38587u + 19294u);
  ASSERT_EQ(rig.audio.Rates.size(), 2u);
  EXPECT_DOUBLE_EQ(rig.audio.Rates[0], 617400.0 / 16);
  EXPECT_DOUBLE_EQ(rig.audio.Rates[1], 617400.0 / 32);
}

TEST(Gf1Clock, ManyRateChangesDoNotDrift) {
  // 1,000 changes between 15 and 16 voices, each after 333 us: the count is
  // that of the exact rational sum, with no rounding at the changes.
  Gf1Fixture rig;
  rig.Reg8(0x4C, 0x01);
  const Time step = 333 * kMicrosecond;
  long double exact = 0;
  for (int i = 0; i < 1000; ++i) {
    const int voices = i % 2 ? 16 : 15;
    rig.Reg8(0x0E, static_cast<uint8_t>(0xC0 | (voices - 1)));
    exact += static_cast<long double>(step) * 617400 / voices / kSecond;
    rig.now += step;
  }
  rig.card.CatchUp(rig.now);
  EXPECT_EQ(rig.card.FramesRendered(), static_cast<uint64_t>(exact));
}

TEST(Gf1Clock, CollectingOftenOrOnceGivesTheSameAudio) {
  auto play = [](int collections) {
    Gf1Fixture rig;
    rig.PowerUp(16);
    for (uint32_t a = 0; a < 64; ++a) rig.Poke(a, static_cast<uint8_t>(a * 37));
    rig.Voice(3);
    rig.Reg16(0x09, 0xF000);
    rig.SetAddress(0x02, 0);
    rig.SetAddress(0x04, 60u << 9);
    rig.Reg16(0x01, 0x0533);
    rig.Reg8(0x00, 0x08);
    const Time end = 50 * kMillisecond;
    for (int i = 1; i <= collections; ++i) rig.card.CatchUp(end * i / collections);
    return rig.audio.Samples;
  };
  const auto once = play(1);
  EXPECT_EQ(once.size(), 2u * 1929);  // 50 ms at 38,587.5 frames per second
  EXPECT_EQ(play(997), once);
}

// The boundaries the card steps through between port accesses are the times
// the clock's own division gives, at every rate and after changes at odd
// times; at or before a change there is nothing to step from.
TEST(Gf1Clock, SteppedFrameTimesAreTheDividedOnes) {
  struct Case {
    int FirstVoices, Voices;
    Time ChangeAt;
  };
  const Case cases[] = {{14, 14, 0},
                        {14, 16, kSecond},
                        {16, 32, 333 * kMicrosecond + 7},
                        {32, 15, 12345678901},
                        {15, 17, 5 * kSecond + 3}};
  for (const Case& c : cases) {
    gf1::FrameClock clock(c.FirstVoices);
    clock.SetVoices(c.Voices, c.ChangeAt);
    const uint64_t first = clock.FramesDue(c.ChangeAt);
    EXPECT_EQ(clock.BoundaryOf(first).Frames, 0u) << c.Voices;
    gf1::FrameClock::Boundary boundary = clock.BoundaryOf(first + 1);
    for (uint64_t frames = first + 1; frames < first + 5000; ++frames) {
      ASSERT_EQ(boundary.Frames, frames);
      const Time at = clock.TimeOfFrame(frames);
      ASSERT_EQ(boundary.At(), at) << c.Voices << " voices, frame " << frames;
      ASSERT_EQ(clock.FramesDue(at), frames);
      ASSERT_EQ(clock.FramesDue(at - 1), frames - 1);
      clock.Step(boundary);
    }
  }
}

}  // namespace
