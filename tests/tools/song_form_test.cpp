// The default song, built from its score: the form the show is cut to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "song/tool.h"

namespace {

using song::BuiltSong;
using song::ModuleView;
using song::ViewEvent;
using song::ViewRow;

// Holds the finished default song to what the show needs: its length, channels, commands, tempo,
// accents and samples. Song() builds it on the first call and keeps it, so the tests share one
// const result. The paths are sorted because a directory is listed in no set order, while
// BuildSong gets the files as an ordered list. RowAt() goes from an order position through its
// pattern number to a row, and CommandsPlayed() gathers the commands that occur in those rows.
const BuiltSong& Song() {
  static const BuiltSong song = [] {
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(QUARRYTONE_SOURCE_DIR "/assets/song"))
      if (entry.path().extension() == ".score") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return song::BuildSong(song::ReadScoreFiles(files));
  }();
  return song;
}

// The lookups use at(), so an order entry with no pattern behind it throws and fails the test
// instead of reading past the list.
const ViewRow& RowAt(int order, int row) {
  const ModuleView& view = Song().View;
  return view.Patterns.at(view.Orders.at(order)).at(row);
}

// The commands of orders 0..63, fine slides told apart from plain ones.
std::set<std::string> CommandsPlayed() {
  std::set<std::string> used;
  for (int order = 0; order < 64; ++order) {
    for (int row = 0; row < 64; ++row) {
      for (const ViewEvent& e : RowAt(order, row)) {
        if (!e.Command) continue;
        char letter = static_cast<char>('A' + *e.Command - 1);
        // The parameter's two hex digits. For S with B2h, x is 11 and y is 2, which gives the name
        // "SB".
        uint8_t x = e.Info >> 4, y = e.Info & 0x0F;
        std::string name(1, letter);
        if (letter == 'S') name += "0123456789ABCDEF"[x];
        // D2F and DF2 count as fine. D0F and DF0 have a zero digit beside the F and stay plain D.
        if (letter == 'D' && e.Info != 0 && ((y == 0xF && x != 0) || (x == 0xF && y != 0)))
          name += " fine";
        // Only a high digit of F makes these fine: EF2 is "E fine", EE2 is plain "E".
        if ((letter == 'E' || letter == 'F') && x == 0xF) name += " fine";
        used.insert(name);
      }
    }
  }
  return used;
}

TEST(SongForm, PlaysOrders0To63AndEndsTheShowAfter3To6Minutes) {
  const BuiltSong& song = Song();
  // Stops the test on a shorter list, since the loops below index orders 0 to 63 directly.
  ASSERT_GE(song.View.Orders.size(), 64u);
  for (int order = 0; order < 64; ++order) {
    EXPECT_LT(song.View.Orders[order], song.View.Patterns.size()) << "order " << order;
    EXPECT_TRUE(song.Timing.OrderReachedAt[order]) << "order " << order << " is never played";
  }
  ASSERT_TRUE(song.Timing.EndAt);
  EXPECT_GE(*song.Timing.EndAt, 180.0);
  EXPECT_LE(*song.Timing.EndAt, 360.0);
  // The orders come one after the other.
  for (int order = 1; order < 64; ++order)
    EXPECT_GT(*song.Timing.OrderReachedAt[order], *song.Timing.OrderReachedAt[order - 1]);
}

TEST(SongForm, AtMost16ChannelsOnBothSides) {
  const ModuleView& view = Song().View;
  EXPECT_LE(view.ChannelCount(), 16);
  std::set<int> sides_with_notes;
  for (int order = 0; order < 64; ++order)
    for (int row = 0; row < 64; ++row)
      for (const ViewEvent& e : RowAt(order, row)) {
        ASSERT_LT(view.ChannelSettings[e.Channel], 16) << "an event on an unused channel";
        // Note values FEh and FFh do not count as sounding. Settings 0 to 7 are left and 8 to 15
        // right, so a channel set to 9 gives side 1.
        if (e.Note && *e.Note < 0xFE) sides_with_notes.insert(view.ChannelSettings[e.Channel] / 8);
      }
  EXPECT_EQ(sides_with_notes, (std::set<int>{0, 1}));
}

TEST(SongForm, UsesEveryCommandThePlayerKnows) {
  std::set<std::string> used = CommandsPlayed();
  // The names must be spelled as CommandsPlayed() builds them. A played command that is absent
  // from this list goes unnoticed.
  for (const char* command : {"A", "B", "C", "D", "D fine", "E", "E fine", "F", "F fine", "J", "K",
                              "L", "O", "SB", "SC", "SD", "SE", "T", "Z"})
    EXPECT_TRUE(used.count(command)) << command << " is not used";
}

TEST(SongForm, TempoRisesThroughTheSong) {
  const song::SongTiming& timing = Song().Timing;
  ASSERT_GE(timing.Tempos.size(), 10u);
  // Starting from the module's initial tempo puts the first change under the same check. Equal
  // tempos pass; only a fall fails.
  uint8_t tempo = Song().View.Tempo;
  for (const auto& [at, value] : timing.Tempos) {
    EXPECT_GE(value, tempo) << "the tempo falls at " << at << " s";
    tempo = value;
  }
  EXPECT_LT(*timing.OrderTempo[0], *timing.OrderTempo[22]);
  EXPECT_LT(*timing.OrderTempo[22], *timing.OrderTempo[48]);
  EXPECT_LE(*timing.OrderTempo[48], *timing.OrderTempo[63]);
}

// Where the show flashes its step picture, the music hits.
TEST(SongForm, IntroAndClimaxHitOnRow6OfEveryOrder) {
  for (int order : {0, 1, 2, 3, 4, 5, 6, 7, 48, 49, 50, 51, 52, 53, 54, 55}) {
    const ViewRow& row = RowAt(order, 6);
    EXPECT_TRUE(std::any_of(row.begin(), row.end(),
                            [](const ViewEvent& e) { return e.Note && *e.Note < 0xFE; }))
        << "order " << order;
  }
}

TEST(SongForm, SamplesFitTheCardAndStartAndEndOnTheCentreLine) {
  const BuiltSong& song = Song();
  EXPECT_LE(song.CardBytes, song::kCardMemory);
  for (size_t i = 0; i < song.View.Instruments.size(); ++i) {
    const song::ViewInstrument& s = song.View.Instruments[i];
    SCOPED_TRACE("instrument " + std::to_string(i + 1));
    EXPECT_EQ(s.Type, 1);
    EXPECT_LT(s.Length, 64000u);
    EXPECT_GE(s.C2Speed, 16726u);
    ASSERT_FALSE(s.Data.empty());
    EXPECT_EQ(s.Data.front(), 128);
    // Without the loop bit a sample plays to its last byte, which must then be on the centre line
    // too. A looped one is judged by its join instead.
    if (!(s.Flags & 1)) {
      EXPECT_EQ(s.Data.back(), 128);
      continue;
    }
    // A loop joins without a step larger than any inside it.
    ASSERT_LT(s.LoopBegin, s.LoopEnd);
    ASSERT_LE(s.LoopEnd, s.Length);
    int largest = 0;
    // LoopEnd is one past the last looped byte. A loop from 10 to 14 compares bytes 11, 12 and 13
    // with the one before each, and then the join, 13 back to 10.
    for (uint32_t p = s.LoopBegin + 1; p < s.LoopEnd; ++p)
      largest = std::max(largest, std::abs(s.Data[p] - s.Data[p - 1]));
    EXPECT_LE(std::abs(s.Data[s.LoopBegin] - s.Data[s.LoopEnd - 1]), largest);
  }
}

}  // namespace
