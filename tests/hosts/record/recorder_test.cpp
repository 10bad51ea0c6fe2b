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

TEST(Recorder, HelpAndVersionGoToStandardOutput) {
  RecorderRun help = RunRecorder({"--help"}, Program{nullptr, SpinForever});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.find("Usage: quarrytone-record"), 0u);
  RecorderRun version = RunRecorder({"--version"}, Program{nullptr, SpinForever});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, VersionLine("quarrytone-record") + "\n");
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
    ProgressLine progress(err.File(), true, [&wall] { return wall; });
    for (int i = 0; i < 1000; ++i) progress.Pace(i * kMillisecond);
    EXPECT_EQ(err.Text(), "");  // still in the quiet first seconds
    wall = 102.5;
    for (int i = 0; i < 64; ++i) progress.Pace(75 * kSecond);
  }
  EXPECT_EQ(err.Text(), "\rquarrytone-record: machine time 1:15.0, 30x real time\033[K\r\033[K");
}

TEST(ProgressLine, NothingWhenNotATerminal) {
  CapturedStream err;
  double wall = 0;
  ProgressLine progress(err.File(), false, [&wall] { return wall; });
  wall = 1000;
  for (int i = 0; i < 1000; ++i) progress.Pace(i * kSecond);
  progress.Clear();
  EXPECT_EQ(err.Text(), "");
}

}  // namespace
