// What the recorder does for the files it is pointed at: existing ones kept
// when the show fails, colliding outputs refused, outputs valid when a run is
// cut short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "hosts/common/stop_signals.h"
#include "hosts/record/record_fixture.h"
#include "hosts/record/wav_writer.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

const Program kSystem{ZeroSystemGlobals, Main};

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};

void EndWell() {
  DelayMilliseconds(100);
  ProcessExit(0);
}

// A run in a folder without the show's files fails at once ("File not
// found."): whatever each output names stays as it was, and nothing is left
// beside it.
struct KeptCase {
  const char* Name;
  std::vector<std::string> Args;
  std::set<std::string> Before;  // files in the folder, each holding kOld
};

class KeptOnFailure : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptOnFailure, TheFileThereStaysAsItWas) {
  TempDirectory folder;
  fs::create_directory(folder.Path() / "frames");
  for (const std::string& name : GetParam().Before) folder.Write(name, kOld);
  WorkingFolder here(folder.Path());
  RecorderRun run = RunRecorder(GetParam().Args, kSystem);
  EXPECT_EQ(run.Status, 2) << run.Out;
  std::set<std::string> expected = {"frames"};
  // Only the first part of each path shows in the folder's listing: frames/00000000.png gives
  // frames, which the set already has. The All case's new-frames is not expected, so no such
  // folder may remain after the failed run.
  for (const std::string& name : GetParam().Before)
    expected.insert(fs::path(name).begin()->string());
  EXPECT_EQ(FilesIn(folder.Path()), expected);
  // Name steers this check: the case called Frames is the one that puts an old file in the folder.
  // The std::string makes this compare text, not pointers.
  EXPECT_EQ(FilesIn(folder.Path() / "frames").size(),
            GetParam().Name == std::string("Frames") ? 1u : 0u);
  for (const std::string& name : GetParam().Before) EXPECT_EQ(ReadFile(name), "old") << name;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, KeptOnFailure,
    testing::Values(KeptCase{"Wav", {"--wav", "precious.wav"}, {"precious.wav"}},
                    KeptCase{"Trace", {"--trace", "trace.txt"}, {"trace.txt"}},
                    KeptCase{
                        "Frames", {"--frames", "frames", "--overwrite"}, {"frames/00000000.png"}},
                    KeptCase{"All",
                             {"--wav", "a.wav", "--trace", "t.txt", "--frames", "new-frames"},
                             {"a.wav", "t.txt"}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct CollisionCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Message;  // after "quarrytone-record: "
};

class Collisions : public testing::TestWithParam<CollisionCase> {};

TEST_P(Collisions, RefusedBeforeAnythingRuns) {
  TempDirectory folder;
  fs::create_directory(folder.Path() / "old");
  folder.Write("old/00000012.png", kOld);
  folder.Write("plain", kOld);
  WorkingFolder here(folder.Path());
  RecorderRun run = RunRecorder(GetParam().Args, Program{nullptr, EndWell});
  EXPECT_EQ(run.Status, 64);
  EXPECT_EQ(run.Err, "quarrytone-record: " + GetParam().Message + "\n");
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"old", "plain"}));
  EXPECT_EQ(FilesIn(folder.Path() / "old"), std::set<std::string>{"00000012.png"});
}

// Paths are compared after . and .. are resolved, even through a folder that does not exist:
// ./sub/../x is x. The message spells the path as the option it names second gave it.
// WavDeepInsideFrames passes --overwrite so that the frame already in old is not itself a reason
// to refuse; its ./old/sub/../a.wav comes down to old/a.wav.
INSTANTIATE_TEST_SUITE_P(
    Outputs, Collisions,
    testing::Values(CollisionCase{"WavAndTrace",
                                  {"--wav", "x", "--trace", "x"},
                                  "--wav and --trace name the same file x"},
                    CollisionCase{"SpelledDifferently",
                                  {"--trace", "./sub/../x", "--video", "x"},
                                  "--video and --trace name the same file ./sub/../x"},
                    CollisionCase{"ExistingFile",
                                  {"--wav", "plain", "--trace", "./plain"},
                                  "--wav and --trace name the same file ./plain"},
                    CollisionCase{"FramesHoldingFrames",
                                  {"--frames", "old"},
                                  "old already holds frame files (--overwrite replaces them)"},
                    // The frames folder is replaced whole: nothing else may be written in it.
                    CollisionCase{"TraceAsAFrame",
                                  {"--frames", "frx", "--trace", "frx/00000000.png"},
                                  "--trace names a file inside the --frames folder frx"},
                    CollisionCase{"WavDeepInsideFrames",
                                  {"--wav", "./old/sub/../a.wav", "--frames", "old", "--overwrite"},
                                  "--wav names a file inside the --frames folder old"},
                    CollisionCase{"FramesOnAFile",
                                  {"--frames", "plain"},
                                  "plain is there and is not a folder"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Two outputs on one regular file would spoil each other, but /dev/null keeps nothing, so the
// same-file rule must let it through.
TEST(Collisions, ADeviceMayBeNamedTwice) {
  RecorderRun run =
      RunRecorder({"--wav", "/dev/null", "--trace", "/dev/null"}, Program{nullptr, EndWell});
  EXPECT_EQ(run.Status, 0) << run.Err;
}

TEST(Collisions, AFolderAnotherRecorderWritesIsRefused) {
  TempDirectory folder;
  // An flock lock belongs to the open file, not to the process, so this descriptor conflicts with
  // the recorder's own opening of the folder even though both are in the test process. It has to
  // stay open until the run returns.
  const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  RecorderRun run = RunRecorder({"--frames", folder.Path().string()}, Program{nullptr, EndWell});
  ::close(fd);
  EXPECT_EQ(run.Status, 64);
  EXPECT_EQ(run.Err, "quarrytone-record: another recorder is writing frames into " +
                         folder.Path().string() + "\n");
}

// The new run writes fewer frames than the old set had: 00000001.png and 00000099.png must go, or
// they would pass for frames of this run. A file whose name is not a frame's stays.
TEST(Overwrite, ReplacesTheOldFramesWhole) {
  TempDirectory folder;
  for (const char* name : {"00000000.png", "00000001.png", "00000099.png", "notes.txt"})
    folder.Write(name, kOld);
  RecorderRun run =
      RunRecorder({"--frames", folder.Path().string(), "--overwrite"}, Program{nullptr, EndWell});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The blank text screen of power-on, and the same screen once more at the end.
  EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"00000000.png", "notes.txt"}));
  EXPECT_EQ(ReadFile(folder.Path() / "notes.txt"), "old");
  EXPECT_NE(ReadFile(folder.Path() / "00000000.png"), "old");
}

// A frames folder of a 250-byte name, holding a subfolder and a link of the
// user's, is replaced as well: they are carried into the new set, the old
// files themselves (hard links), and nothing is left beside it.
TEST(Overwrite, ALongNamedFolderKeepsWhatIsNotFrames) {
  TempDirectory top;
  // File names are limited to 255 bytes on the usual Linux file systems. With 250 taken, a side
  // name made by adding more than 5 bytes to the folder's own could not be created.
  const std::string name(250, 'f');
  const fs::path folder = top.Path() / name;
  fs::create_directories(folder / "sub");
  top.Write(name + "/00000007.png", kOld);
  top.Write(name + "/sub/keep.txt", kOld);
  // The target is relative to the folder that holds the link, so the link still reads old
  // afterwards only if sub comes along with it.
  fs::create_symlink("sub/keep.txt", folder / "link");
  struct stat before {};
  ASSERT_EQ(::stat((folder / "sub/keep.txt").c_str(), &before), 0);
  RecorderRun run =
      RunRecorder({"--frames", folder.string(), "--overwrite"}, Program{nullptr, EndWell});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"00000000.png", "link", "sub"}));
  EXPECT_EQ(ReadFile(folder / "link"), "old");
  struct stat after {};
  ASSERT_EQ(::stat((folder / "sub/keep.txt").c_str(), &after), 0);
  // A copy would have the same text but an inode of its own; an equal number shows the same file.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FilesIn(top.Path()), std::set<std::string>{name});
}

// A run stopped from outside keeps what it recorded, whole: the program
// below stands for the signal's arrival at 0.3 s.
void SignalAtAThirdOfASecond(int signal) {
  DelayMilliseconds(300);
  StopSignals::Pretend(signal);
  for (;;) KeyWaiting();
}
void InterruptAtAThird() { SignalAtAThirdOfASecond(SIGINT); }
void TerminateAtAThird() { SignalAtAThirdOfASecond(SIGTERM); }

struct StopCase {
  const char* Name;
  void (*Main)();
  std::vector<std::string> Args;
  int Status;
  double Seconds;  // of sound in the WAV
};

class CutShort : public testing::TestWithParam<StopCase> {};

TEST_P(CutShort, TheWavIsValidAndHoldsWhatWasRecorded) {
  TempDirectory folder;
  const fs::path wav = folder.Path() / "cut.wav";
  std::vector<std::string> args = GetParam().Args;
  args.insert(args.end(), {"--wav", wav.string(), "--trace", (folder.Path() / "t.txt").string()});
  RecorderRun run = RunRecorder(args, Program{nullptr, GetParam().Main});
  EXPECT_EQ(run.Status, GetParam().Status) << run.Err;
  WavContents sound = ReadWav(wav);
  // One operand is cast because integer division would turn 13230 frames at 44100 Hz, which is 0.3
  // s, into 0. A file that did not open gives 0 over 0 here, which is not a number and fails the
  // check too.
  EXPECT_NEAR(static_cast<double>(sound.Info.frames) / sound.Info.samplerate, GetParam().Seconds,
              0.01);
  EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"cut.wav", "t.txt"}));
}

void SpinForever() {
  for (;;) KeyWaiting();
}

// A signal's status is 128 plus its number, as shells report it: 130 for SIGINT (2), 143 for
// SIGTERM (15). Reaching the time limit gives 124.
INSTANTIATE_TEST_SUITE_P(
    Stops, CutShort,
    testing::Values(StopCase{"Sigint", InterruptAtAThird, {}, 130, 0.3},
                    StopCase{"Sigterm", TerminateAtAThird, {}, 143, 0.3},
                    StopCase{"MaxSeconds", SpinForever, {"--max-seconds", "0.5"}, 124, 0.5}),
    [](const auto& info) { return std::string(info.param.Name); });

// The note belongs to the default limit, so no --max-seconds is given here; a run that reaches a
// limit the user set also ends with 124 but prints nothing.
TEST(DefaultLimit, ASongThatNeverEndsIsCutWithANote) {
  RecorderRun run = RunRecorder({}, Program{nullptr, SpinForever});
  EXPECT_EQ(run.Status, 124);
  EXPECT_EQ(run.Err,
            "quarrytone-record: stopped at 900 seconds of machine time, the default limit (the "
            "song may never end); --max-seconds sets another\n");
}

TEST(WavWriter, StopsWhereTheHeaderCouldNoLongerCountAndSaysSo) {
  TempDirectory folder;
  const fs::path path = folder.Path() / "long.wav";
  // The limit is in frames and small enough to reach here: of the two blocks of 600, the first
  // fits whole and 400 of the second do, which makes 1000. Each frame is two interleaved samples,
  // hence the 2 * 600 values.
  WavWriter writer(1000);
  ASSERT_EQ(writer.Open(path), "");
  std::vector<int16_t> loud(2 * 600, 1000);
  writer.Audio(loud.data(), 600, 44100);
  writer.Audio(loud.data(), 600, 44100);
  const std::string note = writer.Finish(true);
  EXPECT_NE(note.find("a WAV file cannot hold more than 4 GiB"), std::string::npos) << note;
  EXPECT_EQ(ReadWav(path).Info.frames, 1000);
}

// /dev/full opens without trouble and then refuses writes for lack of space, so the failure comes
// after the output was opened: 74, where an output that cannot be created gives 73.
TEST(FailedWrites, EndWith74AndNameTheFile) {
  RecorderRun run = RunRecorder({"--wav", "/dev/full"}, Program{nullptr, EndWell});
  EXPECT_EQ(run.Status, 74);
  EXPECT_NE(run.Err.find("/dev/full"), std::string::npos) << run.Err;
}

}  // namespace
