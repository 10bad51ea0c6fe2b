// The song position: the row cadence, the order list, position jumps, pattern
// breaks, loops and delays, as the tick handler walks them.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace {

using namespace player_test;
using s3m::Command;

// Runs the song with the handler called by hand and returns the rows it decoded.
std::vector<RowSeen> Play(Song& song, int rows) {
  std::vector<RowSeen> seen;
  RunCode(MachineConfig{}, [&] {
    StartSong(song);
    seen = PlayRows(rows);
  });
  return seen;
}

// Patterns 0 to 3, marked, with the given events in pattern 0.
Song FourPatterns(std::vector<s3m::Event> events_in_0, std::vector<uint8_t> orders) {
  Song song;
  song.Orders = std::move(orders);
  song.Patterns.push_back(MarkedPattern(0, std::move(events_in_0)));
  for (int p = 1; p < 4; ++p) song.Patterns.push_back(MarkedPattern(p, {}));
  return song;
}

s3m::Event At(int row, char command, uint8_t info, uint8_t channel = 1) {
  return {.Row = static_cast<uint8_t>(row),
          .Channel = channel,
          .Command = Command(command),
          .Info = info};
}

TEST(RowCadenceTest, FirstRowOnTheSpeedthInterruptThenEverySpeedTicks) {
  struct {
    uint8_t Speed;
    std::vector<int> Ticks;
  } const cases[] = {
      {6, {6, 12, 18}}, {1, {1, 2, 3}}, {0, {256, 512, 768}}, {255, {255, 510, 765}}};
  for (const auto& c : cases) {
    Song song = FourPatterns({}, {0, 0xFF});
    song.Speed = c.Speed;
    EXPECT_EQ(TicksOf(Play(song, 3)), c.Ticks) << "speed " << int{c.Speed};
  }
}

TEST(RowCadenceTest, AxxChangesTheSpeedFromTheNextRow) {
  Song song = FourPatterns({At(1, 'A', 2), At(2, 'A', 0)}, {0, 0xFF});
  EXPECT_EQ(TicksOf(Play(song, 4)), (std::vector<int>{6, 12, 14, 270}));
}

TEST(OrderListTest, MarkersArePassedAndTheEndGoesBackToEntryZero) {
  Song song = FourPatterns({}, {0, 254, 3, 255});
  const std::vector<RowSeen> seen = Play(song, 4 * 64);
  std::vector<int> orders, marks;
  for (int i = 0; i < 4; ++i) {
    orders.push_back(seen[i * 64].Order);
    marks.push_back(seen[i * 64].Mark);
  }
  EXPECT_EQ(orders, (std::vector<int>{0, 2, 0, 2}));
  EXPECT_EQ(marks, (std::vector<int>{Mark(0, 0), Mark(3, 0), Mark(0, 0), Mark(3, 0)}));
  EXPECT_EQ(seen[63].Mark, Mark(0, 63));
}

TEST(OrderListTest, SongsWithoutAReachablePatternKeepPlaying) {
  struct {
    const char* Name;
    std::vector<uint8_t> Orders;
    std::vector<int> Marks;  // of rows 64 to 66
  } const cases[] = {
      // Pattern 254 has no block: 64 empty rows, then the pattern of entry 1.
      {"marker at entry 0", {254, 1, 255}, Marks(1, 0, 2)},
      // 255 leads back to the marker at 0 and never reaches entry 2: no pattern
      // can be reached, the position stays and the (empty) pattern replays.
      {"end right after a leading marker", {254, 255, 1}, {0, 0, 0}},
      {"every entry a marker", std::vector<uint8_t>(256, 254), {0, 0, 0}},
      // A pattern number the song does not have plays as 64 empty rows.
      {"pattern without a block", {2, 200, 1, 255}, Marks(1, 0, 2)},
  };
  for (const auto& c : cases) {
    Song song = FourPatterns({}, c.Orders);
    song.Patterns.resize(2);
    song.Patterns[0].clear();
    const std::vector<RowSeen> seen = Play(song, 67);
    ASSERT_EQ(seen.size(), 67u) << c.Name;
    EXPECT_EQ(MarksOf(seen), std::vector<int>(64, 0) + c.Marks) << c.Name;
  }
}

// A block without a single row end, as long as a pattern can be, whose last
// event would reach past offset 65535: the first row reads to the block's end,
// the other 63 are empty, and the next pattern follows on time.
TEST(OrderListTest, PatternWithoutRowEndsIsReadToItsEndOnce) {
  Song song = FourPatterns({}, {0, 1, 255});
  song.Patterns[0].assign(65533, 0xE1);  // channel 1, every part present, nothing playable
  const std::vector<RowSeen> seen = Play(song, 66);
  ASSERT_EQ(seen.size(), 66u);
  EXPECT_EQ(seen[64].Mark, Mark(1, 0));
  EXPECT_EQ(seen[65].Tick, 66 * 6);
}

TEST(PositionCommandTest, JumpsAndBreaksChooseTheNextPatternAndRow) {
  struct {
    const char* Name;
    std::vector<s3m::Event> Events;  // in pattern 0
    std::vector<int> Marks;          // of the first four rows
  } const cases[] = {
      {"B02 jumps to entry 2", {At(1, 'B', 2)}, Marks(0, 0, 1) + Marks(2, 0, 1)},
      {"B00 goes back to entry 0", {At(1, 'B', 0)}, Marks(0, 0, 1) + Marks(0, 0, 1)},
      {"B03 to a marker goes on past it", {At(1, 'B', 3)}, Marks(0, 0, 1) + Marks(3, 0, 1)},
      {"C10 breaks to row 10", {At(1, 'C', 0x10)}, Marks(0, 0, 1) + Marks(1, 10, 11)},
      {"C1A reads as 20", {At(1, 'C', 0x1A)}, Marks(0, 0, 1) + Marks(1, 20, 21)},
      {"C00 starts at row 0", {At(1, 'C', 0)}, Marks(0, 0, 1) + Marks(1, 0, 1)},
      {"C63 breaks to the last row",
       {At(1, 'C', 0x63)},
       Marks(0, 0, 1) + Marks(1, 63, 63) + Marks(2, 0, 0)},
      // Past the last row there is nothing to skip to: the pattern starts at row 0.
      {"C64 starts at row 0", {At(1, 'C', 0x64)}, Marks(0, 0, 1) + Marks(1, 0, 1)},
      {"CFF starts at row 0", {At(1, 'C', 0xFF)}, Marks(0, 0, 1) + Marks(1, 0, 1)},
      {"B02 then C05: entry 2 from row 5",
       {At(1, 'B', 2, 1), At(1, 'C', 5, 2)},
       Marks(0, 0, 1) + Marks(2, 5, 6)},
      {"C05 then B02: entry 2 from row 0",
       {At(1, 'C', 5, 1), At(1, 'B', 2, 2)},
       Marks(0, 0, 1) + Marks(2, 0, 1)},
  };
  for (const auto& c : cases) {
    Song song = FourPatterns(c.Events, {0, 1, 2, 254, 3, 255});
    EXPECT_EQ(MarksOf(Play(song, 4)), c.Marks) << c.Name;
  }
}

TEST(PatternLoopTest, RowsBetweenSb0AndSbxPlayXPlusOneTimes) {
  struct {
    const char* Name;
    std::vector<s3m::Event> Events;
    std::vector<int> Marks;  // of the first rows
  } const cases[] = {
      {"SB2 plays rows 4 to 8 three times",
       {At(4, 'S', 0xB0), At(8, 'S', 0xB2)},
       Marks(0, 0, 8) + Marks(0, 4, 8) + Marks(0, 4, 9)},
      {"SB1 twice", {At(4, 'S', 0xB0), At(8, 'S', 0xB1)}, Marks(0, 0, 8) + Marks(0, 4, 10)},
      {"SB1 without SB0 does nothing", {At(8, 'S', 0xB1)}, Marks(0, 0, 11)},
      // The loop's jump takes the place of the break, once per pass.
      {"a break beside SB1 waits for the last pass",
       {At(4, 'S', 0xB0), At(8, 'S', 0xB1), At(8, 'C', 0x02, 2)},
       Marks(0, 0, 8) + Marks(0, 4, 8) + Marks(1, 2, 2)},
  };
  for (const auto& c : cases) {
    Song song = FourPatterns(c.Events, {0, 1, 255});
    const std::vector<int> marks = MarksOf(Play(song, static_cast<int>(c.Marks.size())));
    EXPECT_EQ(marks, c.Marks) << c.Name;
  }
}

TEST(PatternDelayTest, RowLastsOneSpeedMorePerRepeatAndChannelsAddUp) {
  struct {
    const char* Name;
    std::vector<s3m::Event> Events;
    std::vector<int> Ticks;
  } const cases[] = {
      {"SE2 holds row 0 for 18 ticks", {At(0, 'S', 0xE2)}, {6, 24, 30}},
      {"SE1 and SE2 on two channels: (1 + 1 + 2) x 6",
       {At(0, 'S', 0xE1, 1), At(0, 'S', 0xE2, 2)},
       {6, 30, 36}},
      {"SE0 does nothing", {At(0, 'S', 0xE0)}, {6, 12, 18}},
  };
  for (const auto& c : cases) {
    Song song = FourPatterns(c.Events, {0, 255});
    const std::vector<RowSeen> seen = Play(song, 3);
    EXPECT_EQ(TicksOf(seen), c.Ticks) << c.Name;
    EXPECT_EQ(MarksOf(seen), Marks(0, 0, 2)) << c.Name << ": the row is not decoded again";
  }
}

TEST(PositionWriteTest, KeyPressPositionRenumbersTheRowsButReadsOn) {
  Song song = FourPatterns({}, {0, 1, 255});
  std::vector<RowSeen> after;
  RunCode(MachineConfig{}, [&] {
    StartSong(song);
    PlayRows(3);
    PlayerPosition.OrderPosition = 63;
    PlayerPosition.Row = 12;
    after = PlayRows(53);
  });
  ASSERT_EQ(after.size(), 53u);
  EXPECT_EQ(after[0].Mark, Mark(0, 3));
  EXPECT_EQ(after[0].Order, 63);
  EXPECT_EQ(after[0].RowAfter, 13);
  // Stored row 54 counts as row 63 and ends the pattern: entry 64 (pattern 0)
  // follows from its first byte.
  EXPECT_EQ(after[51].Mark, Mark(0, 54));
  EXPECT_EQ(after[51].RowAfter, 0);
  EXPECT_EQ(after[52].Mark, Mark(0, 0));
  EXPECT_EQ(after[52].Order, 64);
}

TEST(TimerRateTest, DivisorFromTempo) {
  struct {
    uint8_t Tempo;
    uint16_t Divisor;
  } const cases[] = {{125, 23863},
                     {150, 19886},
                     {255, 11697},
                     {46, 64846},
                     // No 16-bit divisor: the slowest rate the timer has.
                     {45, 65535},
                     {1, 65535},
                     {0, 65535}};
  for (const auto& c : cases) {
    RecordingHooks hooks;
    uint16_t divisor = 0;
    RunCode(
        MachineConfig{},
        [&] {
          PlayerPosition.Tempo = c.Tempo;
          SetTimerRate();
          divisor = PlayerPosition.TimerDivisor;
        },
        &hooks);
    EXPECT_EQ(divisor, c.Divisor) << "tempo " << int{c.Tempo};
    std::vector<std::pair<int, int>> writes;
    for (const PortAccess& a : hooks.Accesses) {
      if (a.Kind == PortAccessKind::kOut && (a.Port == 0x43 || a.Port == 0x40)) {
        writes.emplace_back(a.Port, a.Value);
      }
    }
    const std::vector<std::pair<int, int>> expected = {
        {0x43, 0x34}, {0x40, c.Divisor & 0xFF}, {0x40, c.Divisor >> 8}};
    EXPECT_EQ(writes, expected) << "tempo " << int{c.Tempo};
  }
}

TEST(TimerRateTest, TxxSetsTheRateDuringPlay) {
  Song song = FourPatterns({At(1, 'T', 150)}, {0, 255});
  uint16_t before = 0, after = 0;
  RunCode(MachineConfig{}, [&] {
    StartSong(song);
    PlayRows(1);
    before = PlayerPosition.TimerDivisor;
    PlayRows(1);
    after = PlayerPosition.TimerDivisor;
  });
  EXPECT_EQ(before, 23863);
  EXPECT_EQ(after, 19886);
}

// The machine's own timer drives the handler: with speed 6 at tempo 125 the
// handler runs 50 times a second and the previous handler once a row.
TEST(InstalledTimerTest, RunsAtTheTempoRateAndChainsOncePerRow) {
  Song song = FourPatterns({}, {0, 255});
  int chained = -1, after_removal = -1;
  InterruptHandler restored = nullptr;
  RunCode(MachineConfig{}, [&] {
    StartSong(song);
    EnableInterrupts();
    DelayMilliseconds(6000);
    chained = ChainCalls();
    RemoveTimer();
    restored = GetInterruptVector(0x08);
    DelayMilliseconds(1000);
    after_removal = ChainCalls() - chained;
  });
  EXPECT_NEAR(chained, 50, 1);  // 8.33 rows a second
  EXPECT_EQ(PlayerPosition.Row, chained);
  EXPECT_EQ(restored, &CountChain);
  EXPECT_NEAR(after_removal, 18, 1);  // the old handler at 18.2 Hz, directly
}

}  // namespace
