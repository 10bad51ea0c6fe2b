// Whole runs of the recorder on small programs and on the system itself.
#include "hosts/record/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "hosts/record/progress_line.h"
#include "hosts/record/record_fixture.h"
#include "platform/platform.h"
#include "s3m_writer.h"
#include "support/command_line.h"

namespace {

constexpr uint16_t kMarkPort = 0x80;  // nothing answers: a write only shows in the trace

void SpinForever() {
  for (;;) KeyWaiting();
}

void MarkTheKey() {
  while (!KeyWaiting()) {
  }
  PortWrite8(kMarkPort, 0x4B);
  ProcessExit(0);
}

void MarkAndExit() {
  PortWrite8(kMarkPort, 0x01);
  ProcessExit(0);
}

void WaitHalfASecond() {
  static const uint8_t kText[] = "hi\r\nthere\r\n";
  ConsoleWrite(kText, sizeof kText - 1);
  DelayMilliseconds(500);
  ProcessExit(5);
}

void ShowTwoPictures() {
  DelayMilliseconds(30);
  BiosSetVideoMode(0x13);
  DelayMilliseconds(50);
  FrameBufferFill(0, 64000, 1);  // the BIOS palette's blue
  DelayMilliseconds(50);
}

TEST(Recorder, StopsAtMaxSecondsWithStatus124) {
  RecorderRun run = RunRecorder({"--max-seconds", "0.25"}, Program{nullptr, SpinForever});
  EXPECT_EQ(run.Status, 124);
  EXPECT_EQ(run.Err, "");
}

TEST(Recorder, KeyAtReachesTheKeyboardAtThatTime) {
  TempDirectory folder;
  const auto trace = folder.Path() / "trace.txt";
  RecorderRun run =
      RunRecorder({"--key-at", "0.75", "--max-seconds", "2", "--trace", trace.string()},
                  Program{nullptr, MarkTheKey});
  EXPECT_EQ(run.Status, 0);
  std::istringstream lines(ReadFile(trace));
  std::string line;
  double at_us = -1;
  while (std::getline(lines, line)) {
    if (line.find(" out 80 4b") != std::string::npos) at_us = std::stod(line);
  }
  // The key shows on the first keyboard test at or after 0.75 s.
  EXPECT_GE(at_us, 750000.0);
  EXPECT_LT(at_us, 750100.0);
}

void WaitHalfASecondAndEnd() {
  DelayMilliseconds(500);
  ProcessExit(0);
}

// A run the program ends with a failure (the system's missing file, say)
// keeps nothing: the file already under the output's name stays as it was,
// and no side file is left beside it.
TEST(Recorder, ConsoleTextAndTheProgramsExitCode) {
  TempDirectory folder;
  const auto wav = folder.Path() / "out.wav";
  folder.Write("out.wav", {'o', 'l', 'd'});
  RecorderRun run = RunRecorder({"--wav", wav.string()}, Program{nullptr, WaitHalfASecond});
  EXPECT_EQ(run.Status, 5);
  EXPECT_EQ(run.Out, "hi\nthere\n");
  EXPECT_EQ(ReadFile(wav), "old");
  EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"out.wav"});
  EXPECT_EQ(run.Err, "quarrytone-record: the show failed, so no output was written\n");
}

TEST(Recorder, ASilentRunIsAWavAtThePowerOnRate) {
  TempDirectory folder;
  const auto wav = folder.Path() / "out.wav";
  RecorderRun run = RunRecorder({"--wav", wav.string()}, Program{nullptr, WaitHalfASecondAndEnd});
  EXPECT_EQ(run.Status, 0);
  WavContents sound = ReadWav(wav);
  EXPECT_EQ(sound.Info.samplerate, 44100);  // silent throughout: the power-on rate
  EXPECT_EQ(sound.Info.channels, 2);
  EXPECT_EQ(sound.Info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(sound.Info.frames, 22050);
}

TEST(Recorder, FramesOfARunAreTheChangedOnes) {
  TempDirectory folder;
  const auto frames = folder.Path() / "frames";
  RecorderRun run = RunRecorder({"--frames", frames.string()}, Program{nullptr, ShowTwoPictures});
  EXPECT_EQ(run.Status, 0);
  // The blank text screen of power-on, the black mode 13h screen from the
  // retrace after the mode set at 30 ms (frame 2 at 41.6 ms), the blue one from
  // the retrace after the fill at 100 ms (the mode set lasts 20 ms): frame 7.
  EXPECT_EQ(FilesIn(frames),
            (std::set<std::string>{"00000000.png", "00000002.png", "00000007.png"}));
}

TEST(Recorder, AnOutputThatCannotBeCreatedStopsTheRunWith73) {
  TempDirectory folder;
  const auto wav = folder.Path() / "no" / "out.wav";
  RecorderRun run = RunRecorder({"--wav", wav.string()}, Program{nullptr, WaitHalfASecond});
  EXPECT_EQ(run.Status, 73);
  EXPECT_EQ(run.Out, "");  // the run never started
  EXPECT_EQ(run.Err.find("quarrytone-record: cannot create "), 0u) << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1);
}

TEST(Recorder, AnOutputThatFailsLaterEndsWith74NotTheProgramsCode) {
  RecorderRun run = RunRecorder({"--trace", "/dev/full"}, Program{nullptr, MarkAndExit});
  EXPECT_EQ(run.Status, 74);
  EXPECT_NE(run.Err.find("cannot write /dev/full"), std::string::npos) << run.Err;

  // The console text is an output too.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  CapturedStream err;
  EXPECT_EQ(RecorderMain({}, Program{nullptr, WaitHalfASecond}, full, err.File()), 74);
  std::fclose(full);
  EXPECT_EQ(err.Text(), "quarrytone-record: cannot write the console text to standard output\n");
}

// The sound file's kind comes from its name, its rate from --rate.
TEST(Recorder, ASoundFileNamedFlacIsFlacAtTheRateAskedFor) {
  TempDirectory folder;
  const auto path = folder.Path() / "show.FLAC";
  RecorderRun run =
      RunRecorder({"--wav", path.string(), "--rate", "48000"}, Program{nullptr, MarkAndExit});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const WavContents sound = ReadWav(path);
  EXPECT_EQ(sound.Info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
  EXPECT_EQ(sound.Info.samplerate, 48000);
}

TEST(Recorder, HelpAndVersionGoToStandardOutput) {
  RecorderRun help = RunRecorder({"--help"}, Program{nullptr, SpinForever});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.find("Usage: quarrytone-record"), 0u);
  RecorderRun version = RunRecorder({"--version"}, Program{nullptr, SpinForever});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, VersionLine("quarrytone-record") + "\n");
}

// The show reads the picture file by its size alone, so a module given as
// pictures would play as noise on the screen: the host says so first.
TEST(Recorder, WarnsOfAModuleGivenAsPictures) {
  TempDirectory folder;
  folder.Write("tune.s3m", SmallSongBytes());
  folder.Write("art.dat", PictureFileBytes());
  const std::string tune = (folder.Path() / "tune.s3m").string();
  const std::string art = (folder.Path() / "art.dat").string();
  const std::string warning = "quarrytone-record: picture file " + tune +
                              " looks like an S3M module (\"SCRM\" at byte 44); the show reads "
                              "it as pictures\n";
  RecorderRun mixed = RunRecorder({"--pictures", tune}, Program{nullptr, MarkAndExit});
  EXPECT_EQ(mixed.Err.find(warning), 0u) << mixed.Err;
  RecorderRun right =
      RunRecorder({"--pictures", art, "--module", tune}, Program{nullptr, MarkAndExit});
  EXPECT_EQ(right.Err.find("looks like"), std::string::npos) << right.Err;
}

// The system itself: these mean more as its parts land.
const Program kSystem{ZeroSystemGlobals, Main};

TEST(RecorderSystem, WithoutTheCardTheSystemsOwnFailureCode) {
  TempDirectory folder;
  WorkingFolder here(folder.Path());
  RecorderRun run = RunRecorder({"--no-card", "--max-seconds", "30"}, kSystem);
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Out, "");
  EXPECT_EQ(run.Out.find('\r'), std::string::npos);
}

// Five samples of 60,000 bytes and one of 1,000 on a card of 256 KiB: the
// fifth is cut where the memory ends, the sixth is not on the card at all.
TEST(RecorderSystem, SaysWhichSamplesTheCardMemoryCouldNotHold) {
  s3m::Module song;
  song.ChannelSettings = s3m::StandardChannelSettings(2);
  song.Orders = {0, s3m::kOrderEnd};
  song.Patterns = {{.Events = {}, .Rows = 64}};
  for (int i = 0; i < 6; ++i) {
    s3m::Instrument sample{.Name = "big"};
    sample.Data.assign(i < 5 ? 60000 : 1000, static_cast<uint8_t>(100 + i));
    song.Instruments.push_back(sample);
  }
  TempDirectory folder;
  folder.Write("speed-up.s3m", s3m::Build(song));
  folder.Write("quarrytn.dat", PictureFileBytes());
  WorkingFolder here(folder.Path());
  const std::string said =
      "quarrytone-record: card memory 256 KiB holds 262144 of the 301006 bytes the samples "
      "take: sample 5 cut short after 22140 of its 60000 bytes; sample 6 not on the card, silent "
      "where missing\n";
  RecorderRun small = RunRecorder({"--card-memory", "256", "--max-seconds", "3"}, kSystem);
  EXPECT_EQ(small.Status, 124) << small.Err;
  EXPECT_NE(small.Err.find(said), std::string::npos) << small.Err;
  RecorderRun whole = RunRecorder({"--card-memory", "512", "--max-seconds", "3"}, kSystem);
  EXPECT_EQ(whole.Err.find("card memory"), std::string::npos) << whole.Err;
}

TEST(RecorderSystem, AShowEndedByAKeyIsRecordedWhole) {
  TempDirectory folder;
  folder.Write("speed-up.s3m", SmallSongBytes());
  folder.Write("quarrytn.dat", PictureFileBytes());
  WorkingFolder here(folder.Path());
  RecorderRun run = RunRecorder(
      {"--key-at", "2", "--max-seconds", "60", "--wav", "show.wav", "--frames", "frames"}, kSystem);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("Quarrytone a Brindlemoor Production 1995.\n"), std::string::npos)
      << run.Out;
  WavContents sound = ReadWav("show.wav");
  // Start-up, two seconds of show, the fade, the ten-second wait.
  EXPECT_GT(sound.Info.frames, 12 * sound.Info.samplerate);
  EXPECT_TRUE(
      std::any_of(sound.Samples.begin(), sound.Samples.end(), [](int16_t s) { return s != 0; }));
  EXPECT_GE(FilesIn("frames").size(), 3u);
}

}  // namespace

namespace {

TEST(ProgressLine, OnATerminalAfterAFewSecondsAndClearedAtTheEnd) {
  CapturedStream err;
  double wall = 100;
  {
    ProgressLine progress(
        err.File(), true, [&wall] { return wall; }, std::nullopt);
    for (int i = 0; i < 1000; ++i) progress.Pace(i * kMillisecond);
    EXPECT_EQ(err.Text(), "");  // still in the quiet first seconds
    wall = 102.5;
    for (int i = 0; i < 64; ++i) progress.Pace(75 * kSecond);
  }
  EXPECT_EQ(err.Text(), "\rquarrytone-record: machine time 1:15.0, 30x real time\033[K\r\033[K");
}

TEST(ProgressLine, SaysTheShareDoneAndTheTimeLeftWhereTheLengthIsKnown) {
  struct Case {
    Time Machine;
    double Wall;
    std::optional<Time> Length;
    const char* Text;
  };
  const Case cases[] = {
      {75 * kSecond, 2.5, std::nullopt, "machine time 1:15.0, 30x real time"},
      {75 * kSecond, 2.5, 300 * kSecond,
       "machine time 1:15.0 of 5:00.0 (25%), 30x real time, 0:08 left"},
      {599'960 * kMillisecond, 10, 900 * kSecond,
       "machine time 10:00.0 of 15:00.0 (67%), 60x real time, 0:05 left"},
      // Past an estimate: all done, nothing left, never more than 100%.
      {20 * kSecond, 1, 15 * kSecond,
       "machine time 0:20.0 of 0:15.0 (100%), 20x real time, 0:00 left"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine::Text(c.Machine, c.Wall, c.Length), c.Text);
}

// stdout and stderr on one terminal: the show's text must start on a line of
// its own and the progress line may come back only after the text's line ends.
TEST(ProgressLine, NeverSharesALineWithTheShowsText) {
  CapturedStream err;
  std::string terminal;  // both streams as the terminal receives them, in order
  double wall = 100;
  size_t seen = 0;
  auto take_err = [&] {
    const std::string all = err.Text();
    terminal += all.substr(seen);
    seen = all.size();
  };
  ProgressLine progress(
      err.File(), true, [&wall] { return wall; }, std::nullopt);
  auto pace = [&](double at) {
    wall = at;
    for (int i = 0; i < 64; ++i) progress.Pace(5 * kSecond);
    take_err();
  };
  auto show = [&](std::string_view text) {
    progress.Console(text);
    take_err();
    terminal += text;
  };
  pace(103);
  show("Quarrytone a Brindlemoor");
  pace(104);
  show(" Production 1995.\r\n");
  pace(105);
  const std::string line = "\rquarrytone-record: machine time 0:05.0, 2x real time\033[K";
  const std::string cleared = "\r\033[K";
  EXPECT_EQ(terminal, line + cleared + "Quarrytone a Brindlemoor Production 1995.\r\n" +
                          "\rquarrytone-record: machine time 0:05.0, 1x real time\033[K");
}

TEST(ProgressLine, NothingWhenNotATerminal) {
  CapturedStream err;
  double wall = 0;
  ProgressLine progress(
      err.File(), false, [&wall] { return wall; }, std::nullopt);
  wall = 1000;
  for (int i = 0; i < 1000; ++i) progress.Pace(i * kSecond);
  progress.Clear();
  EXPECT_EQ(err.Text(), "");
}

}  // namespace
