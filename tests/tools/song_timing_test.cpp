// The song tool's model of the player: its walk through a module and its pitch
// arithmetic, on small modules built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "card/card.h"
#include "fixtures/machine_harness.h"
#include "fixtures/timer_chain.h"
#include "machine/pit.h"
#include "module/song_data.h"
#include "player/player.h"
#include "s3m/s3m_writer.h"
#include "song/module_view.h"
#include "song/pitch.h"
#include "song/timing.h"
#include "song/tool.h"

namespace {

s3m::Event Command(uint8_t row, uint8_t channel, char letter, uint8_t info) {
  return {.Row = row, .Channel = channel, .Command = s3m::Command(letter), .Info = info};
}

// Speed, pattern delays on two channels (and one past the channel count, which
// never runs), a loop, a break into row 10, a tempo change, a jump over a
// skip marker.
s3m::Module WalkableModule() {
  s3m::Module module;  // 4 channels, speed 6, tempo 125
  module.Orders = {0, 1, s3m::kOrderSkip, 2, s3m::kOrderEnd};
  module.Patterns.push_back(
      {.Events = {Command(0, 0, 'A', 3), Command(1, 0, 'S', 0xE2), Command(1, 1, 'S', 0xE1),
                  Command(1, 5, 'S', 0xE4), Command(2, 0, 'S', 0xB0), Command(3, 0, 'S', 0xB1),
                  Command(4, 0, 'C', 0x10)}});
  module.Patterns.push_back(
      {.Events = {Command(10, 0, 'T', 150), Command(10, 1, 'A', 6), Command(12, 0, 'B', 2)}});
  module.Patterns.push_back({});
  return module;
}

song::ModuleView Walkable() { return song::ReadModule(s3m::Build(WalkableModule())); }

TEST(SongTiming, WalksRowsAsThePlayerDoes) {
  song::SongTiming timing = song::WalkSong(Walkable(), 3, 12);
  double at125 = song::TickSeconds(125), at150 = song::TickSeconds(150);
  EXPECT_DOUBLE_EQ(at125, 23863 * Pit::kCountSeconds);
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

// The player itself over a module: its tick handler called by hand, each tick
// taking the timer period the handler left before it, the positions taken
// after every row tick. What the walker should foretell, to the tick.
song::SongTiming PlayerTiming(const std::vector<uint8_t>& module, int end_order, int end_row) {
  TempDirectory folder;
  folder.Write("song.s3m", module);
  MachineConfig config;
  config.Directory = folder.Path();
  song::SongTiming timing;
  RunOutcome outcome = RunCode(config, [&] {
    DisableInterrupts();
    InstallCountingChain();
    DetectCard();
    ResetCard();
    LoadModule("song.s3m");
    SetupChannels();
    InstallTimer();
    timing.OrderReachedAt[0] = 0.0;
    double now = 0;
    for (uint32_t ticks = 0; ticks < 2'000'000; ++ticks) {
      now += PlayerPosition.TimerDivisor * Pit::kCountSeconds;
      const int rows = ChainCalls();
      TimerTick();
      if (ChainCalls() == rows) continue;
      timing.RowsPlayed = static_cast<uint32_t>(ChainCalls());
      const uint8_t order = PlayerPosition.OrderPosition;
      if (!timing.OrderReachedAt[order]) timing.OrderReachedAt[order] = now;
      if (order == end_order && PlayerPosition.Row >= end_row) {
        timing.EndAt = now;
        break;
      }
    }
    ProcessExit(0);
  });
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Console;
  return timing;
}

s3m::Event Note(uint8_t row, uint8_t channel) {
  return {.Row = row, .Channel = channel, .Note = 0x40, .Instrument = 1};
}

// Loops (one set twice, a second loop end with no start, a break inside a
// loop), tempos below the 16-bit divisor, speed 0, breaks past the last row
// and into a decimal row, note delays and cuts, and an order list that wraps
// through markers to a jump target.
s3m::Module TangledModule() {
  s3m::Module module;
  module.InitialSpeed = 2;
  module.InitialTempo = 40;
  module.Instruments.push_back({.Data = std::vector<uint8_t>(64, 128), .Volume = 40});
  module.Orders = {0, s3m::kOrderSkip, 1, 2, s3m::kOrderEnd};
  module.Patterns.push_back(
      {.Events = {Command(0, 0, 'S', 0xB0), Note(0, 1), Command(1, 1, 'S', 0xD1),
                  Command(2, 0, 'S', 0xB2), Command(3, 2, 'S', 0xB1), Command(4, 0, 'T', 200),
                  Command(5, 0, 'S', 0xB0), Command(6, 1, 'S', 0xE3), Command(6, 0, 'S', 0xC1),
                  Command(7, 0, 'S', 0xB1), Command(7, 2, 'C', 0x12), Command(8, 0, 'A', 0)}});
  module.Patterns.push_back(
      {.Events = {Command(12, 0, 'T', 10), Command(13, 3, 'A', 1), Command(14, 0, 'C', 0x70)}});
  module.Patterns.push_back(
      {.Events = {Command(0, 0, 'T', 125), Command(1, 0, 'A', 4), Command(2, 1, 'S', 0xE2),
                  Command(2, 2, 'S', 0xE1), Command(3, 0, 'B', 7)}});
  return module;
}

// What the player leaves out: a pattern delay at speed 0 (it never comes due,
// so the row lasts 256 ticks once), and flow commands on channels 16 to 31
// (which have no state, so their events are passed over whole).
s3m::Module UnplayedModule() {
  s3m::Module module;
  module.InitialSpeed = 3;
  module.Orders = {0, 1, s3m::kOrderEnd};
  module.Patterns.push_back(
      {.Events = {Command(0, 0, 'A', 0), Command(0, 1, 'S', 0xE2), Command(1, 0, 'A', 2),
                  Command(2, 20, 'C', 0x05), Command(3, 17, 'A', 9), Command(3, 1, 'S', 0xE1),
                  Command(4, 16, 'B', 1), Command(5, 31, 'S', 0xE3), Command(5, 0, 'C', 0x00)}});
  module.Patterns.push_back({.Events = {Command(1, 18, 'T', 60)}});
  return module;
}

void ExpectSameTiming(const song::SongTiming& walked, const song::SongTiming& played) {
  ASSERT_TRUE(played.EndAt) << "the player never got to the end";
  ASSERT_TRUE(walked.EndAt);
  EXPECT_NEAR(*walked.EndAt, *played.EndAt, 1e-9);
  EXPECT_EQ(walked.RowsPlayed, played.RowsPlayed);
  for (int order = 0; order < 256; ++order) {
    ASSERT_EQ(walked.OrderReachedAt[order].has_value(), played.OrderReachedAt[order].has_value())
        << "order " << order;
    if (played.OrderReachedAt[order]) {
      EXPECT_NEAR(*walked.OrderReachedAt[order], *played.OrderReachedAt[order], 1e-9)
          << "order " << order;
    }
  }
}

TEST(SongTiming, WalksSmallSongsAsThePlayerPlaysThem) {
  struct Case {
    const char* Name;
    s3m::Module Module;
    int EndOrder, EndRow;
  };
  for (const Case& c :
       {Case{"walkable", WalkableModule(), 3, 12}, Case{"tangled", TangledModule(), 0, 20},
        Case{"unplayed", UnplayedModule(), 1, 3}}) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> bytes = s3m::Build(c.Module);
    ExpectSameTiming(song::WalkSong(song::ReadModule(bytes), c.EndOrder, c.EndRow),
                     PlayerTiming(bytes, c.EndOrder, c.EndRow));
  }
}

TEST(SongTiming, WalksTheDefaultSongAsThePlayerPlaysIt) {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(QUARRYTONE_SOURCE_DIR "/assets/song"))
    if (entry.path().extension() == ".score") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  const song::BuiltSong built = song::BuildSong(song::ReadScoreFiles(files));
  ExpectSameTiming(built.Timing, PlayerTiming(built.Bytes, 63, 12));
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
