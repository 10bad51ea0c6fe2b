// The score's notation and its faults: every fault names its file and line,
// and the program turns it into a non-zero exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/case_name.h"
#include "song/module_view.h"
#include "song/tool.h"

namespace {

using song::BuildSong;
using song::BuiltSong;
using song::ScoreError;

// Lines 1 to 6 of every score below.
constexpr const char* kHead =
    "channel a left\n"
    "channel b right\n"
    "channel c right\n"
    "control c\n"
    "instrument kick kick volume 50\n"
    "instrument lead lead\n";

BuiltSong Build(const std::string& body) { return BuildSong({{"test.score", kHead + body}}); }

// Track `up` is 4 rows long with notes on its rows 0 and 2. Laid from row 1 it starts over at row
// 5, so its notes fall on rows 1, 3 and 5, and +2 turns C-5 and E-5 into D-5 and F#5. The next
// note would fall on row 7, past `to 6`.
TEST(SongScore, LaysTracksTransposedAndMergesLaterCells) {
  BuiltSong song = Build(
      "track up 4 lead\n"
      "  0 C-5 v20\n"
      "  2 E-5\n"
      "end\n"
      "pattern p 8\n"
      "  b up +2 from 1 to 6 volume 30\n"
      "  3 b D01\n"  // joins the laid note on row 3
      "  5 a C-4 kick\n"
      "end\n"
      "section s at 0\n"
      "  p ; 0 c T90 ; a up to 0\n"
      "end\n");
  ASSERT_EQ(song.View.Patterns.size(), 1u);
  const std::vector<song::ViewRow>& rows = song.View.Patterns[0];
  // Lead's note byte 40h is its C-5: D-5 is 42h, F#5 is 46h.
  auto note_on = [&](int row, uint8_t channel) -> std::optional<uint8_t> {
    // A row is a list of events, not one slot per channel, so the channel has to be searched for.
    // An event that carries just a command is passed over.
    for (const song::ViewEvent& e : rows[row])
      if (e.Channel == channel && e.Note) return e.Note;
    return std::nullopt;
  };
  EXPECT_EQ(note_on(0, 0), 0x40);  // the overlay laid `up` on channel a for row 0 only
  EXPECT_EQ(note_on(1, 1), 0x42);
  EXPECT_EQ(note_on(3, 1), 0x46);
  EXPECT_EQ(note_on(5, 1), 0x42);
  EXPECT_FALSE(note_on(7, 1));  // `to 6` ends the repeats
  // The loop checks nothing if channel b has no event here; the note check on row 3 above is what
  // rules that out.
  for (const song::ViewEvent& e : rows[3]) {
    if (e.Channel != 1) continue;
    EXPECT_EQ(e.Volume, 30);  // the placement's volume
    EXPECT_EQ(e.Command, 4);  // D01 merged into the laid note
    EXPECT_EQ(e.Info, 0x01);
  }
  // The 8-row pattern ends with a break on the control channel; T90 on row 0.
  ASSERT_EQ(rows[7].size(), 1u);
  EXPECT_EQ(rows[7][0].Channel, 2);
  // Commands are numbered by letter from A as 1, so 3 is C, the pattern break, just as 4 is D
  // above.
  EXPECT_EQ(rows[7][0].Command, 3);
  EXPECT_EQ(song.View.Orders, (std::vector<uint8_t>{0, 0xFF}));
  // Left channels are numbered from 0 and right ones from 8, each side in order of definition: a
  // is the first left, b and c the first and second right.
  EXPECT_EQ(song.View.ChannelSettings[0], 0);
  EXPECT_EQ(song.View.ChannelSettings[1], 8);
  EXPECT_EQ(song.View.ChannelSettings[2], 9);
}

TEST(SongScore, OrderPositionsThatGiveTheSameGridShareAPattern) {
  BuiltSong song = Build(
      "pattern p 64\n"
      "  0 a C-4 kick\n"
      "end\n"
      "section s at 0\n"
      "  p\n"
      "  p ; 0 c T90\n"
      "  p\n"
      "end\n");
  // The tempo laid over the second position makes its grid differ, so it needs pattern 1. The
  // third position has the plain grid again and goes back to pattern 0. FFh ends the list.
  EXPECT_EQ(song.View.Orders, (std::vector<uint8_t>{0, 1, 0, 0xFF}));
}

TEST(SongScore, SharpsAreNotComments) {
  BuiltSong song = Build(
      "pattern p 64   # a comment\n"
      "  0 b F#5 lead # another\n"
      "end\n"
      "section s at 0\n"
      "  p\n"
      "end\n");
  // F#5 is six semitones above C-5, so 40h + 6. Had the sharp begun a comment, the note and its
  // instrument would have been cut off.
  EXPECT_EQ(song.View.Patterns[0][0][0].Note, 0x46);
}

// Line counts from the top of the whole score, head included. Says is a piece of the expected
// message and also gives the case its test name, so no two cases may share it.
struct BadScore {
  std::string Body;
  int Line;
  const char* Says;
};

// GoogleTest finds this through the namespace of BadScore; without it a failing case would be
// shown as raw bytes.
void PrintTo(const BadScore& bad, std::ostream* os) { *os << "\"" << bad.Says << "\""; }

class SongScoreFault : public testing::TestWithParam<BadScore> {};

TEST_P(SongScoreFault, NamesTheLine) {
  const BadScore& bad = GetParam();
  try {
    Build(bad.Body);
    // FAIL returns from the test, so a score that builds without a fault cannot slip through to a
    // pass.
    FAIL() << "no fault found";
  } catch (const ScoreError& error) {
    EXPECT_EQ(error.File(), "test.score");
    EXPECT_EQ(error.Line(), bad.Line) << error.what();
    EXPECT_NE(std::string(error.what()).find(bad.Says), std::string::npos) << error.what();
    // Searching backwards from position 0 can match at the very start alone, so the message has to
    // begin with the file and line, not just contain them.
    EXPECT_EQ(std::string(error.what()).rfind("test.score:" + std::to_string(bad.Line) + ": ", 0),
              0u);
  }
}

// What turns pattern p into the order list, so its cells are checked.
const std::string kSection = "section s at 0\n  p\nend\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, SongScoreFault,
    testing::Values(BadScore{"tempo 125\nbogus 3\n", 8, "unknown directive 'bogus'"},
                    BadScore{"track t 4 kick\n  0 C-4 kik\nend\n", 8, "unknown instrument 'kik'"},
                    BadScore{"track t 4 kick\n  0 C-4 K-4\nend\n", 8, "'K-4' is no note"},
                    BadScore{"track t 4 kick\n  4 C-4\nend\n", 8, "row 4 is past the last row 3"},
                    BadScore{"track t 4 kick\n  0 C-4 v65\nend\n", 8, "above 64"},
                    BadScore{"track t 4 kick\n  0 C-4 D01 D02\nend\n", 8, "two commands"},
                    BadScore{"track t 4 kick\n  0-x C-4\nend\n", 8, "bad row list"},
                    BadScore{"\n\ntrack t 4 kick\n  0 C-4\n", 9, "has no 'end'"},
                    BadScore{"end\n", 7, "'end' without a block"},
                    BadScore{"channel a right\n", 7, "defined twice"},
                    BadScore{"pattern p 65\nend\n", 7, "1 to 64"},
                    BadScore{"pattern p 64\n  d up\nend\n", 8, "unknown channel 'd'"},
                    BadScore{"pattern p 64\n  a up\nend\n", 8, "unknown track 'up'"},
                    BadScore{"section s at 0\n  q\nend\n", 8, "unknown pattern 'q'"},
                    BadScore{"pattern p 64\nend\nsection s at 1\n  p\nend\n", 9,
                             "starts at order 0, not 1"},
                    BadScore{"pattern p 64\n  0 b C-9 lead\nend\n" + kSection, 8,
                             "outside what lead plays in tune"},
                    BadScore{"pattern p 64\n  0 b C-5\nend\n" + kSection, 8, "names no instrument"},
                    BadScore{"pattern p 64\n  0 b G01\nend\n" + kSection, 8, "knows no command G"},
                    BadScore{"pattern p 64\n  0 b S31\nend\n" + kSection, 8, "knows no command S3"},
                    BadScore{"pattern p 64\n  0 b KF2\nend\n" + kSection, 8, "stale parameter"},
                    BadScore{"pattern p 64\n  0 b E90\nend\n" + kSection, 8, "wrap around"},
                    BadScore{"pattern p 8\n  7 c T90\nend\n" + kSection, 8, "has a command there"},
                    BadScore{"instrument pad organ\n", 7,
                             "unknown recipe 'organ' (the recipes are kick, snare,"}),
    [](const auto& info) { return CaseName(info.param.Says); });

// Faults that need a score of their own head.
TEST(SongScore, ShortPatternNeedsAControlChannel) {
  try {
    BuildSong({{"x.score", "channel a left\npattern p 32\nend\nsection s at 0\n  p\nend\n"}});
    FAIL();
  } catch (const ScoreError& error) {
    EXPECT_EQ(error.Line(), 2);
    EXPECT_NE(std::string(error.what()).find("no 'control' channel"), std::string::npos);
  }
}

TEST(SongScore, NoMoreThanEightChannelsASide) {
  std::string score;
  // Eight left channels fill the numbers 0 to 7; the ninth would run into those of the right side.
  for (int i = 0; i < 9; ++i) score += "channel c" + std::to_string(i) + " left\n";
  EXPECT_THROW(BuildSong({{"x.score", score}}), ScoreError);
}

class SongTool : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("song_tool_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::path path = folder_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a tool reads it.
    std::ofstream(path) << text;
    return path.string();
  }
  // Nothing clears the two streams between calls, so in a test with several runs they hold the
  // text of all of them.
  int Run(const std::vector<std::string>& args) { return song::RunTool(args, out_, err_); }

  std::filesystem::path folder_;
  std::ostringstream out_, err_;
};

TEST_F(SongTool, ScoreFaultGivesFileLineAndExitOne) {
  std::string good = Write("a.score", kHead);
  std::string bad = Write("b.score", "pattern p 64\n  0 b C-5 lead v99\nend\n");
  EXPECT_EQ(Run({"-o", (folder_ / "out.s3m").string(), good, bad}), 1);
  EXPECT_NE(err_.str().find("b.score:2: "), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out.s3m"));
}

TEST_F(SongTool, WritesTheModuleAndSaysWhatItHolds) {
  std::string score = Write("a.score", std::string(kHead) +
                                           "pattern p 64\n  0 a C-4 kick\nend\n"
                                           "section s at 0\n  p\nend\n");
  std::filesystem::path output = folder_ / "out.s3m";
  ASSERT_EQ(Run({"-o", output.string(), score}), 0) << err_.str();
  // The order count leaves out the FFh end mark, which the list read back below does include.
  // Channels b and c and the lead are counted though no note uses them.
  EXPECT_NE(out_.str().find("1 orders, 1 patterns, 3 channels, 2 instruments"), std::string::npos)
      << out_.str();
  std::ifstream in(output, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(song::ReadModule(bytes).Orders, (std::vector<uint8_t>{0, 0xFF}));
}

TEST_F(SongTool, BadUsageExits64) {
  EXPECT_EQ(Run({}), 64);
  EXPECT_EQ(Run({"-o"}), 64);
  EXPECT_EQ(Run({"--frobnicate", "-o", "x", "y"}), 64);
  // A score that cannot be found is a failure of the run, not of the usage, so the status is 1.
  // Its name was in none of the earlier calls, so finding it in the gathered errors proves this
  // run reported it.
  EXPECT_EQ(Run({"-o", (folder_ / "x.s3m").string(), (folder_ / "missing.score").string()}), 1);
  EXPECT_NE(err_.str().find("missing.score"), std::string::npos);
}

}  // namespace
