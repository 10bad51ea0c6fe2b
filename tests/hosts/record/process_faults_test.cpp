// The recorder process under signals and kills at chosen steps, and two at
// once into one folder: whatever happens, every name
// shows the old output or the whole new one, and what a killed run left is
// gone after the next run into the same place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "hosts/record/record_fixture.h"
#include "hosts/record/recorder_process_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<std::string> kShort = {"--max-seconds", "5"};

// Every file under `folder` by its path inside it, with its contents.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory())
      files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  }
  return files;
}

std::vector<std::string> Hidden(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("."))
      names.push_back(fs::relative(entry.path(), folder).string());
  }
  return names;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A work folder inside a temporary one (which also takes the children's
// standard error), with an old set of frames and a file of the user's.
struct Place {
  TempDirectory Temp;
  fs::path Work = Temp.Path() / "work";
  fs::path Frames = Work / "fr";

  Place() {
    fs::create_directories(Frames);
    for (const char* name : {"00000000.png", "00000003.png", "00009999.png", "notes.txt"})
      Temp.Write("work/fr/" + std::string(name), kOld);
    Temp.Write("work/o.wav", kOld);
  }
};

// The frames of a whole short run, as a reference.
std::map<std::string, std::string> NewFrames(const Place& place) {
  const fs::path folder = place.Temp.Path() / "reference";
  fs::create_directory(folder);
  RecorderProcess run(folder, {With(kShort, {"--frames", "fr"})});
  EXPECT_EQ(run.ExitStatus(), 124) << run.Err();
  std::map<std::string, std::string> frames = Tree(folder / "fr");
  frames["notes.txt"] = "old";
  return frames;
}

struct KillCase {
  const char* Name;
  const char* Step;
  bool WavKept;   // the WAV, finished before the frames, is in place
  bool Replaced;  // the new set of frames is in place after the kill
};

class KilledAtAStep : public testing::TestWithParam<KillCase> {};

// The old frames stay whole until the new set is swapped in whole; the next
// run into the folder clears the hidden sets and side files the kill left.
TEST_P(KilledAtAStep, TheFramesAreTheOldSetOrTheNewOne) {
  Place place;
  const std::map<std::string, std::string> old_set = Tree(place.Frames);
  const std::map<std::string, std::string> new_set = NewFrames(place);
  const std::vector<std::string> args =
      With(kShort, {"--frames", "fr", "--overwrite", "--wav", "o.wav", "--trace", "t.txt"});
  {
    RecorderProcess run(place.Work, {args, GetParam().Step});
    ASSERT_TRUE(run.ReachesStop()) << run.Err();
    run.SignalAndContinue(SIGKILL);
    EXPECT_EQ(run.ExitStatus(), -SIGKILL);
  }
  EXPECT_EQ(Tree(place.Frames), GetParam().Replaced ? new_set : old_set);
  EXPECT_EQ(ReadFile(place.Work / "o.wav") == "old", !GetParam().WavKept);

  RecorderProcess again(place.Work, {args});
  EXPECT_EQ(again.ExitStatus(), 124) << again.Err();
  EXPECT_EQ(Tree(place.Frames), new_set);
  EXPECT_EQ(Hidden(place.Work), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledAtAStep,
                         testing::Values(KillCase{"Recording", "recording", false, false},
                                         KillCase{"BeforeTheSwap", "set-staged", true, false},
                                         KillCase{"AfterTheSwap", "set-swapped", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct SignalCase {
  const char* Name;
  int Signal;
  int Status;
};

class SignalledBeforeTheRun : public testing::TestWithParam<SignalCase> {};

// A signal while the outputs are being made ends the run with the shell's
// status for it, and every name as it was.
TEST_P(SignalledBeforeTheRun, EndsWithItsStatusAndLeavesNothing) {
  for (const char* step : {"outputs", "recording"}) {
    Place place;
    const auto before = Tree(place.Work);
    RecorderProcess run(
        place.Work,
        {With(kShort, {"--frames", "fr", "--overwrite", "--wav", "o.wav", "--trace", "t.txt"}),
         step});
    ASSERT_TRUE(run.ReachesStop()) << step << ": " << run.Err();
    run.SignalAndContinue(GetParam().Signal);
    EXPECT_EQ(run.ExitStatus(), GetParam().Status) << step << ": " << run.Err();
    EXPECT_EQ(Tree(place.Work), before) << step;
    EXPECT_EQ(Hidden(place.Work), std::vector<std::string>()) << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledBeforeTheRun,
                         testing::Values(SignalCase{"Sigint", SIGINT, 130},
                                         SignalCase{"Sigterm", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Both started at the same moment, many times: one records, the other is
// refused as bad usage, and the folder holds one whole set.
TEST(TwoRecorders, IntoOneNewFolderOneWinsAndTheOtherIsRefused) {
  Place place;
  const std::map<std::string, std::string> reference = [&] {
    auto frames = NewFrames(place);
    frames.erase("notes.txt");
    return frames;
  }();
  for (int pair = 0; pair < 40; ++pair) {
    const fs::path folder = place.Work / ("race" + std::to_string(pair));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    auto first = std::make_unique<RecorderProcess>(
        place.Work, RecorderProcess::Setup{With(kShort, {"--frames", folder.string()}), "", -1,
                                           gate[0], gate[1]});
    auto second = std::make_unique<RecorderProcess>(
        place.Work, RecorderProcess::Setup{With(kShort, {"--frames", folder.string()}), "", -1,
                                           gate[0], gate[1]});
    close(gate[0]);
    close(gate[1]);  // both go
    const int a = first->ExitStatus(), b = second->ExitStatus();
    const std::string loser_err = a == 124 ? second->Err() : first->Err();
    EXPECT_EQ(std::multiset<int>({a, b}), std::multiset<int>({124, 64}))
        << "pair " << pair << ": " << first->Err() << second->Err();
    EXPECT_TRUE(loser_err.find("another recorder is writing frames into") != std::string::npos ||
                loser_err.find("already holds frame files") != std::string::npos)
        << loser_err;
    EXPECT_EQ(Tree(folder), reference) << "pair " << pair;
  }
  EXPECT_EQ(Hidden(place.Work), std::vector<std::string>());
}

// A run whose frames fail to be written (the disk full, here a file size
// limit) says which frame in words the user knows and takes away the folder
// it made.
TEST(FailedFrames, NameTheFrameAndLeaveNoFolder) {
  Place place;
  RecorderProcess run(place.Work, {With(kShort, {"--frames", "made/fr"}), "", 100});
  EXPECT_EQ(run.ExitStatus(), 74);
  EXPECT_NE(run.Err().find("made/fr/00000000.png"), std::string::npos) << run.Err();
  EXPECT_EQ(run.Err().find(".part-"), std::string::npos) << run.Err();
  EXPECT_FALSE(fs::exists(place.Work / "made"));
}

// An output that is a pipe with no program reading it is refused at once.
TEST(PipeOutputs, WithNoReaderAreRefusedNotWaitedFor) {
  for (const char* option : {"--wav", "--trace"}) {
    Place place;
    ASSERT_EQ(mkfifo((place.Work / "pipe").c_str(), 0600), 0);
    RecorderProcess run(place.Work, {With(kShort, {option, "pipe"})});
    EXPECT_EQ(run.ExitStatus(), 73) << option;
    EXPECT_EQ(run.Err(),
              "quarrytone-record: cannot create pipe: it is a pipe that no program is reading\n");
  }
}

}  // namespace
