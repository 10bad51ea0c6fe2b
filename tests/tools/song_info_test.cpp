// quarrytone-song --info: what the show will make of any module.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "s3m_writer.h"
#include "tool_fixture.h"

namespace {

using Outcome = ToolOutcome;

// Has to stand above the local Song(int): once that is declared, it hides the tool's runner of the
// same name and this call would not compile.
Outcome Info(const std::vector<std::string>& args) { return Song(args); }

// Two channels, a named looped sample and an unnamed one-shot; `orders`
// positions of a 16-row pattern at speed 1 and tempo 255, so that 64 of them
// reach order 63 row 12 in a few seconds.
s3m::Module Song(int orders) {
  s3m::Module song;
  song.Title = "Quarry \x8F test";  // a byte outside ASCII, shown as '?'
  song.ChannelSettings = s3m::StandardChannelSettings(2);
  // One tick per row at 2.5 / 255 seconds a tick: order 63 row 12 comes after 63 * 16 + 12 = 1020
  // rows, about 10 seconds.
  song.InitialSpeed = 1;
  song.InitialTempo = 255;
  s3m::Instrument pad{.Name = "pad", .Loop = true, .LoopBegin = 0, .LoopEnd = 40};
  pad.Data.assign(40, 128);
  s3m::Instrument hit{.Name = ""};
  hit.Data.assign(25, 100);
  song.Instruments = {pad, hit};
  // 64 entries are the fewest that have an order 63, as orders count from 0. The end marker is
  // counted too, so the tool reports 65.
  song.Orders.assign(static_cast<size_t>(orders), 0);
  song.Orders.push_back(s3m::kOrderEnd);
  song.Patterns = {
      {.Events = {{.Row = 0, .Channel = 0, .Note = s3m::Note(4, 0), .Instrument = 1}}, .Rows = 16}};
  return song;
}

TEST(SongInfo, SaysWhatTheModuleHoldsAndWhetherTheShowEndsOnIt) {
  TempDirectory folder;
  folder.Write("long.s3m", s3m::Build(Song(64)));
  folder.Write("short.s3m", s3m::Build(Song(10)));
  const std::string path = (folder.Path() / "long.s3m").string();
  const Outcome long_song = Info({"--info", path});
  EXPECT_EQ(long_song.Status, 0) << long_song.Err;
  // The expected text stops at "0:" and is matched from the start, so the seconds are left open.
  EXPECT_EQ(
      long_song.Out.find(path + ": \"Quarry ? test\"\n"
                                "  2 channels, 2 instruments, 65 orders (1 pattern), speed 1, "
                                "tempo 255\n"
                                "  instrument 1: \"pad\", 40 bytes, looped\n"
                                "  instrument 2: \"\", 25 bytes\n"
                                "  reaches order 63 row 12, where the show ends, at 0:"),
      0u)
      << long_song.Out;

  const Outcome short_song = Info({"--info", (folder.Path() / "short.s3m").string()});
  EXPECT_EQ(short_song.Status, 0) << short_song.Err;
  // Ten positions stop at order 9, so the song can go round for good without meeting the show's
  // end.
  EXPECT_NE(short_song.Out.find("  never reaches order 63 row 12: the show plays it until a key"),
            std::string::npos)
      << short_song.Out;
}

TEST(SongInfo, RefusesWhatItCannotRead) {
  TempDirectory folder;
  // 100 bytes reach past offset 44, where an S3M header has its SCRM, so the signature is what
  // fails and not the length.
  folder.Write("text.s3m", std::vector<uint8_t>(100, 'x'));
  const std::string text = (folder.Path() / "text.s3m").string();
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Err;
  };
  // Status 1 is for a file that cannot be used, 64 for a wrong command line. The second case names
  // the same unreadable file, yet the error is about -o: the arguments are judged first.
  const Case cases[] = {
      {{"--info", text},
       1,
       "quarrytone-song: " + text + ": not a module the tool can read (no SCRM signature)\n"},
      {{"--info", text, "-o", "x.s3m"},
       64,
       "quarrytone-song: --info reads a module and takes no -o or score files (see --help)\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Info(c.Args);
    EXPECT_EQ(outcome.Status, c.Status) << c.Args[1];
    EXPECT_EQ(outcome.Err, c.Err);
    EXPECT_EQ(outcome.Out, "");
  }
}

}  // namespace
