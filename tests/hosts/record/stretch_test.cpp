// A stretch of the default show recorded with --from and --to (or their
// order forms) against the same stretch of a whole run: the WAV's samples,
// the frame files and the trace lines, byte for byte; also around a key press
// that ended the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "hosts/record/frame_writer.h"
#include "hosts/record/record_fixture.h"
#include "player/player.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameRate = 125875.0 / 1796.0;  // the 70 Hz frame clock
constexpr double kWholeSeconds = 24;              // the whole run without a key
constexpr double kKeySeconds = 15;                // the key of the run that has one

SongPosition ReadPosition() {
  return SongPosition{PlayerPosition.OrderPosition, PlayerPosition.Row};
}

struct Recording {
  RecorderRun Run;
  WavContents Wav;
  std::map<uint64_t, std::string> Frames;  // by frame number
  std::vector<std::string> Trace;
};

// Records the default show in `folder` (which holds its files) into outputs
// named `name`, with `extra` options.
Recording Record(const fs::path& folder, const std::string& name, std::vector<std::string> extra) {
  WorkingFolder here(folder);
  std::vector<std::string> args = {"--wav", name + ".wav", "--frames",
                                   name,    "--trace",     name + ".txt"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CapturedStream out, err;
  Recording recording;
  recording.Run.Status = RecorderMain(argv, Program{ZeroSystemGlobals, Main}, out.File(),
                                      err.File(), std::nullopt, ReadPosition);
  recording.Run.Out = out.Text();
  recording.Run.Err = err.Text();
  recording.Wav = ReadWav(name + ".wav");
  for (const std::string& file : FilesIn(name)) {
    if (FrameWriter::IsFrameFileName(file))
      recording.Frames[std::stoull(file)] = ReadFile(fs::path(name) / file);
  }
  std::istringstream lines(ReadFile(name + ".txt"));
  for (std::string line; std::getline(lines, line);) recording.Trace.push_back(line);
  return recording;
}

// The time an order option resolved to, from the recorder's line about it.
double SaidSeconds(const std::string& err, const std::string& option) {
  const size_t at = err.find(option + ": ");
  if (at == std::string::npos) return -1;
  const size_t comes = err.find("comes at ", at);
  return std::stod(err.substr(comes + 9));
}

void ExpectSameStretch(const Recording& whole, const Recording& part, double from, double to) {
  // Sound: the card's frames completed from `from` on and not by `to`. The
  // whole run's file counts its silence before the music by duration, so the
  // stretch is looked for near where its time puts it.
  const double rate = whole.Wav.Info.samplerate;
  ASSERT_EQ(part.Wav.Info.samplerate, rate);
  const std::vector<int16_t>& all = whole.Wav.Samples;
  const std::vector<int16_t>& cut = part.Wav.Samples;
  ASSERT_GT(cut.size(), 4096u);
  const size_t frames = cut.size() / 2;
  ASSERT_LE(frames, all.size() / 2);
  // A stretch to the end of the run is the end of the whole run's file
  // (silence, after a key's fade); another is found by its first sound.
  std::vector<size_t> starts;
  const auto near = static_cast<ptrdiff_t>(from * rate);
  if (std::isinf(to)) {
    starts.push_back(all.size() / 2 - frames);
    EXPECT_NEAR(static_cast<double>(starts.front()), from * rate, 5000);
  }
  for (ptrdiff_t f = std::max<ptrdiff_t>(near - 5000, 0); !std::isinf(to) && f < near + 5000; ++f) {
    if (2 * static_cast<size_t>(f) + 4096 <= all.size() &&
        std::equal(cut.begin(), cut.begin() + 4096, all.begin() + 2 * f)) {
      starts.push_back(static_cast<size_t>(f));
    }
  }
  ASSERT_EQ(starts.size(), 1u) << "the stretch's first sound is not once in the whole run";
  const size_t first = starts.front();
  ASSERT_LE(2 * (first + frames), all.size());
  if (!std::isinf(to)) {
    EXPECT_NEAR(static_cast<double>(frames), (to - from) * rate, 1.0);
  }
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), all.begin() + static_cast<ptrdiff_t>(2 * first)))
      << "the stretch's sound is not the whole run's from " << from << " s";

  // Pictures: the first frame of the stretch shows what the whole run shows
  // then; after it the same frame files.
  ASSERT_FALSE(part.Frames.empty());
  const uint64_t opening = part.Frames.begin()->first;
  EXPECT_NEAR(static_cast<double>(opening) / kFrameRate, from, 1.5 / kFrameRate);
  auto shown = whole.Frames.upper_bound(opening);
  ASSERT_NE(shown, whole.Frames.begin());
  EXPECT_EQ(part.Frames.begin()->second, std::prev(shown)->second)
      << "frame " << opening << " is not the picture on the screen then";
  const uint64_t end =
      std::isinf(to) ? UINT64_MAX : static_cast<uint64_t>(std::floor(to * kFrameRate)) - 1;
  std::map<uint64_t, std::string> expected(shown, whole.Frames.lower_bound(end));
  std::map<uint64_t, std::string> actual(std::next(part.Frames.begin()),
                                         part.Frames.lower_bound(end));
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected) << "the stretch's frames differ from the whole run's";

  // Port accesses: the lines whose time lies in the stretch. A line gives
  // its time to the nanosecond, so the one nanosecond at each end that holds
  // `from` or `to` is left out of both.
  const auto in_stretch = [from, to](const std::vector<std::string>& trace) {
    const double first_ns = std::ceil(from * 1e9), end_ns = std::floor(to * 1e9);
    std::vector<std::string> lines;
    for (const std::string& line : trace) {
      const size_t dot = line.find('.');
      const double ns = std::stod(line.substr(0, dot)) * 1000 + std::stod(line.substr(dot + 1, 3));
      if (ns >= first_ns && ns < end_ns) lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> expected_lines = in_stretch(whole.Trace);
  const std::vector<std::string> actual_lines = in_stretch(part.Trace);
  EXPECT_GE(actual_lines.size() + 2, part.Trace.size());
  EXPECT_EQ(actual_lines.size(), expected_lines.size());
  EXPECT_TRUE(actual_lines == expected_lines) << "the stretch's trace differs";
}

class RecordedStretch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDirectory();
    fs::copy_file(QUARRYTONE_DEFAULT_MODULE, folder_->Path() / "speed-up.s3m");
    fs::copy_file(QUARRYTONE_DEFAULT_PICTURES, folder_->Path() / "quarrytn.dat");
    whole_ = new Recording(
        Record(folder_->Path(), "whole", {"--max-seconds", std::to_string(kWholeSeconds)}));
    keyed_ =
        new Recording(Record(folder_->Path(), "keyed", {"--key-at", std::to_string(kKeySeconds)}));
  }
  static void TearDownTestSuite() {
    delete whole_;
    delete keyed_;
    delete folder_;
  }

  static TempDirectory* folder_;
  static Recording* whole_;
  static Recording* keyed_;
};

TempDirectory* RecordedStretch::folder_ = nullptr;
Recording* RecordedStretch::whole_ = nullptr;
Recording* RecordedStretch::keyed_ = nullptr;

TEST_F(RecordedStretch, FromAndToInSecondsCutTheWholeRun) {
  ASSERT_EQ(whole_->Run.Status, 124) << whole_->Run.Err;
  const Recording part = Record(folder_->Path(), "seconds", {"--from", "12.5", "--to", "20"});
  EXPECT_EQ(part.Run.Status, 0) << part.Run.Err;
  EXPECT_EQ(part.Run.Err, "");
  ExpectSameStretch(*whole_, part, 12.5, 20);
}

TEST_F(RecordedStretch, OrderPositionsBeginAndEndWhereTheSongReachesThem) {
  const Recording part =
      Record(folder_->Path(), "orders", {"--from-order", "3:16", "--to-order", "5"});
  EXPECT_EQ(part.Run.Status, 0) << part.Run.Err;
  const double from = SaidSeconds(part.Run.Err, "--from-order");
  const double to = SaidSeconds(part.Run.Err, "--to-order");
  // From order 3, row 16 to order 5: one and a half orders of 32 rows of
  // 0.12 s.
  EXPECT_NEAR(to - from, 1.5 * 32 * 0.12, 0.5);
  ExpectSameStretch(*whole_, part, from, to);
}

TEST_F(RecordedStretch, AStretchAroundAKeyPressHasTheKeyWhereTheWholeRunHadIt) {
  const std::string key = std::to_string(kKeySeconds);
  const Recording across =
      Record(folder_->Path(), "across", {"--key-at", key, "--from", "14", "--to", "20"});
  EXPECT_EQ(across.Run.Status, 0) << across.Run.Err;
  ExpectSameStretch(*keyed_, across, 14, 20);
  // After the key: the fade, the hold and the credits, to the run's end.
  const Recording after = Record(folder_->Path(), "after", {"--key-at", key, "--from", "20"});
  EXPECT_EQ(after.Run.Status, 0) << after.Run.Err;
  EXPECT_NE(after.Run.Out.find("Quarrytone a Brindlemoor"), std::string::npos);
  ExpectSameStretch(*keyed_, after, 20, INFINITY);
  // The same stretch without the key plays the song on, as the whole run does.
  const Recording unkeyed = Record(folder_->Path(), "unkeyed", {"--from", "14", "--to", "20"});
  ExpectSameStretch(*whole_, unkeyed, 14, 20);
  EXPECT_FALSE(across.Wav.Samples == unkeyed.Wav.Samples);
}

TEST(RecordStretchOptions, StretchesThatCannotBeRecordedAreRefused) {
  struct Case {
    std::vector<std::string> Args;
    const char* Says;
  };
  const Case cases[] = {
      {{"--from", "5", "--to", "5"}, "--to must come after --from"},
      {{"--from", "5", "--from-order", "3"}, "both say where to begin"},
      {{"--to-order", "3:64"}, "not an order position"},
      {{"--from-order", "x"}, "not an order position"},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder(c.Args, Program{nullptr, ExitAtOnce});
    EXPECT_EQ(run.Status, 64) << c.Args[1];
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  }
}

TEST(RecordStretchOptions, AnOrderTheRunNeverReachesIsSaid) {
  TempDirectory folder;
  fs::copy_file(QUARRYTONE_DEFAULT_MODULE, folder.Path() / "speed-up.s3m");
  fs::copy_file(QUARRYTONE_DEFAULT_PICTURES, folder.Path() / "quarrytn.dat");
  WorkingFolder here(folder.Path());
  std::vector<const char*> argv = {"--key-at", "2", "--from-order", "10"};
  CapturedStream out, err;
  EXPECT_EQ(RecorderMain(argv, Program{ZeroSystemGlobals, Main}, out.File(), err.File(),
                         std::nullopt, ReadPosition),
            64);
  EXPECT_NE(err.Text().find("never reaches order 10, row 0"), std::string::npos) << err.Text();
}

}  // namespace
