// The song tool's model of the player: its walk through a module and its pitch
// arithmetic, on small modules built in code.
#include <gtest/gtest.h>

#include "s3m/s3m_writer.h"
#include "song/module_view.h"
#include "song/pitch.h"
#include "song/timing.h"

namespace {

s3m::Event Command(uint8_t row, uint8_t channel, char letter, uint8_t info) {
  return {.Row = row, .Channel = channel, .Command = s3m::Command(letter), .Info = info};
}

// Speed, pattern delays on two channels (and one past the channel count, which
// never runs), a loop, a break into row 10, a tempo change, a jump over a
// skip marker.
song::ModuleView Walkable() {
  s3m::Module module;  // 4 channels, speed 6, tempo 125
  module.Orders = {0, 1, s3m::kOrderSkip, 2, s3m::kOrderEnd};
  module.Patterns.push_back(
      {.Events = {Command(0, 0, 'A', 3), Command(1, 0, 'S', 0xE2), Command(1, 1, 'S', 0xE1),
                  Command(1, 5, 'S', 0xE4), Command(2, 0, 'S', 0xB0), Command(3, 0, 'S', 0xB1),
                  Command(4, 0, 'C', 0x10)}});
  module.Patterns.push_back(
      {.Events = {Command(10, 0, 'T', 150), Command(10, 1, 'A', 6), Command(12, 0, 'B', 2)}});
  module.Patterns.push_back({});
  return song::ReadModule(s3m::Build(module));
}

TEST(SongTiming, WalksRowsAsThePlayerDoes) {
  song::SongTiming timing = song::WalkSong(Walkable(), 3, 12);
  double at125 = song::TickSeconds(125), at150 = song::TickSeconds(150);
  EXPECT_DOUBLE_EQ(at125, 23863 * 88 / 105e6);
  // Order 0: 6 ticks to the first row, then rows 0, 1 (12 ticks), 2, 3, 2, 3, 4 at speed 3.
  ASSERT_TRUE(timing.OrderReachedAt[1]);
  EXPECT_NEAR(*timing.OrderReachedAt[1], 33 * at125, 1e-9);
  EXPECT_FALSE(timing.OrderReachedAt[2]);  // the skip marker
  ASSERT_TRUE(timing.OrderReachedAt[3]);
  EXPECT_NEAR(*timing.OrderReachedAt[3], 36 * at125 + 12 * at150, 1e-9);
  ASSERT_TRUE(timing.EndAt);
  EXPECT_NEAR(*timing.EndAt, 36 * at125 + 84 * at150, 1e-9);
  EXPECT_EQ(timing.RowsPlayed, 7u + 3u + 12u);
  ASSERT_EQ(timing.Tempos.size(), 1u);
  EXPECT_NEAR(timing.Tempos[0].first, 36 * at125, 1e-9);
  EXPECT_EQ(timing.OrderTempo[1], 150);
}

TEST(SongTiming, ASongThatNeverGetsThereHasNoEnd) {
  song::SongTiming timing = song::WalkSong(Walkable(), 63, 12);
  EXPECT_FALSE(timing.EndAt);
}

TEST(SongPitch, FrequencyControlAsThePlayerComputesIt) {
  struct Case {
    uint8_t Note;
    uint32_t C2;
    int Voices;
    uint16_t Control;
  };
  for (const Case& c :
       {Case{0x40, 8363, 14, 206}, Case{0x40, 8363, 15, 220}, Case{0x40, 8363, 16, 236},
        Case{0x24, 8363, 15, 70}, Case{0x40, 2 * 8363, 14, 412}, Case{0x50, 8363, 14, 412}})
    EXPECT_EQ(song::FrequencyControl(c.Note, c.C2, c.Voices), c.Control) << std::hex << int(c.Note);
}

TEST(SongPitch, TuningFlagsNotesThePlayerCannotPlay) {
  EXPECT_LT(std::abs(song::TuningError(0x40, 33488, 14)), 3);
  EXPECT_LT(std::abs(song::TuningError(0x39, 33488, 14)), 12);
  // The step times the C2 speed passes 2^31 and wraps.
  EXPECT_GT(std::abs(song::TuningError(0x7B, 2 * 8363, 14)), 1000);
  EXPECT_EQ(song::NoteByte(24, 24), 0x40);  // the sample's own pitch
  EXPECT_EQ(song::NoteByte(21, 24), 0x39);  // three semitones lower
  EXPECT_EQ(song::NoteByte(24 + 13, 24), 0x51);
  EXPECT_EQ(song::NoteByte(0, 60), -1);
}

}  // namespace
