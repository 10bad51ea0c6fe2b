// The user's own module and picture file, and the host's line that explains
// a run the system ended with a failure.
#include "hosts/common/show_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "hosts/record/record_fixture.h"
#include "s3m_writer.h"

namespace {

namespace fs = std::filesystem;

const Program kSystem{ZeroSystemGlobals, Main};

// Files under odd names in a folder apart from the one the show runs in:
// the show plays them through --module and --pictures, and the folder it
// runs in stays empty.
TEST(ShowFiles, OwnFilesUnderAnyNameAndPath) {
  TempDirectory files, run_in;
  fs::create_directories(files.Path() / "my songs" / "-x");
  files.Write("my songs/-x/Tune ÄÖ.MOD", SmallSongBytes());
  files.Write("pics", PictureFileBytes());
  // Declared after both TempDirectory objects, so it is destroyed before they are. From here
  // relative names resolve in the empty run_in, which is why the arguments carry full paths.
  WorkingFolder here(run_in.Path());
  RecorderRun run =
      RunRecorder({"--module", (files.Path() / "my songs/-x/Tune ÄÖ.MOD").string(), "--pictures",
                   (files.Path() / "pics").string(), "--key-at", "2", "--max-seconds", "60"},
                  kSystem);
  // The key at 2 seconds lets the show finish by itself with status 0. The 60 seconds are only a
  // limit for a run that fails to end.
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("Quarrytone a Brindlemoor Production 1995."), std::string::npos);
  EXPECT_EQ(run.Err, "");
  // Empty afterwards too: the run left no file of its own behind.
  EXPECT_TRUE(FilesIn(run_in.Path()).empty());
}

TEST(ShowFiles, ARelativePathIsFromTheCurrentFolder) {
  TempDirectory folder;
  folder.Write("a.s3m", SmallSongBytes());
  // This is the name looked for when --module is absent. Two bytes are too short for a module (the
  // ModuleShort case below ends with status 4), so status 0 here shows that a.s3m was taken
  // instead.
  folder.Write("speed-up.s3m", {'n', 'o'});  // not the one played
  folder.Write("b.dat", PictureFileBytes());
  WorkingFolder here(folder.Path());
  RecorderRun run = RunRecorder(
      {"--module", "a.s3m", "--pictures", "./b.dat", "--key-at", "2", "--max-seconds", "60"},
      kSystem);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
}

// One channel more than the 16 the player takes, in a song that is otherwise the small one the
// other tests play.
s3m::Module SeventeenChannels() {
  s3m::Module song = SmallSong();
  song.ChannelSettings = s3m::StandardChannelSettings(17);
  return song;
}

struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* Name;
  // Fills the folder before the run. It is handed the folder because the working folder has not
  // been changed yet, so files must be written through it and not by relative name.
  std::function<void(const TempDirectory&)> Setup;
  std::vector<std::string> Args;
  int Status;
  std::string Line;  // after "quarrytone-record: "; FOLDER stands for the folder
};

class FailureLine : public testing::TestWithParam<FailureCase> {};

// Setup, then the change of folder, then the run: the recorder must find the files already in
// place when it starts.
TEST_P(FailureLine, NamesTheFileAndWhatWasWrong) {
  TempDirectory folder;
  GetParam().Setup(folder);
  WorkingFolder here(folder.Path());
  std::vector<std::string> args = GetParam().Args;
  // A case that wrongly gets as far as playing still ends, and then fails on its status instead of
  // running on.
  args.insert(args.end(), {"--max-seconds", "120"});
  RecorderRun run = RunRecorder(args, kSystem);
  EXPECT_EQ(run.Status, GetParam().Status) << run.Out;
  std::string line = GetParam().Line;
  // FOLDER can occur twice in a line, as in ModuleMissing, so the loop goes on until none is left.
  // Each search restarts at the beginning, so the folder's path must not contain the word itself.
  // The canonical path is used because the expected message names the folder with symbolic links
  // resolved.
  for (size_t at = line.find("FOLDER"); at != std::string::npos; at = line.find("FOLDER"))
    line.replace(at, 6, fs::canonical(folder.Path()).string());
  // The whole error output is compared, so a second message would fail the case as well.
  EXPECT_EQ(run.Err, "quarrytone-record: " + line + "\n");
}

void WithPictures(const TempDirectory& folder) { folder.Write("quarrytn.dat", PictureFileBytes()); }
void WithBoth(const TempDirectory& folder) {
  WithPictures(folder);
  folder.Write("speed-up.s3m", SmallSongBytes());
}

// Cases about the module mostly supply no picture file, yet expect the module's message: the
// module's faults are reported first. The status tells the kinds of failure apart: 2 for a file
// not found, 3 for a wrong signature, 4 for a short module.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureLine,
    testing::Values(
        FailureCase{"ModuleMissing",
                    [](const TempDirectory&) {},
                    {},
                    2,
                    "module FOLDER/speed-up.s3m: not found (looked for in FOLDER)"},
        FailureCase{"OwnModuleMissing",
                    WithPictures,
                    {"--module", "gone/x.s3m"},
                    2,
                    "module FOLDER/gone/x.s3m: not found (looked for in FOLDER/gone)"},
        FailureCase{"OwnPicturesMissingHere",
                    [](const TempDirectory& f) { f.Write("speed-up.s3m", SmallSongBytes()); },
                    {"--pictures", "mine.dat"},
                    2,
                    "picture file FOLDER/mine.dat: not found (looked for in FOLDER)"},
        FailureCase{"ModuleAFolder",
                    [](const TempDirectory& f) { fs::create_directory(f.Path() / "speed-up.s3m"); },
                    {},
                    2,
                    "module FOLDER/speed-up.s3m: is a folder, not a file"},
        FailureCase{"ModuleNotS3m",
                    [](const TempDirectory& f) { f.Write("song", std::vector<uint8_t>(200, 1)); },
                    {"--module", "song"},
                    3,
                    "module FOLDER/song: not an S3M module (no \"SCRM\" at byte 44)"},
        FailureCase{"ModuleShort",
                    [](const TempDirectory& f) {
                      // Ends inside the first 96 bytes, so the length is reported and not the
                      // missing signature. ModuleNotS3m writes 200 bytes to get past that point.
                      f.Write("speed-up.s3m", {'S', 'C'});
                    },
                    {},
                    4,
                    "module FOLDER/speed-up.s3m: ends at byte 2 where 96 bytes were needed"},
        FailureCase{"TooManyChannels",
                    [](const TempDirectory& f) {
                      // With good pictures present, the channel count is the only thing wrong.
                      WithPictures(f);
                      f.Write("speed-up.s3m", s3m::Build(SeventeenChannels()));
                    },
                    {},
                    7,
                    "module FOLDER/speed-up.s3m: too many channels: 17 in use, the player "
                    "takes 16"},
        FailureCase{"PicturesMissing",
                    [](const TempDirectory& f) { f.Write("speed-up.s3m", SmallSongBytes()); },
                    {},
                    2,
                    "picture file FOLDER/quarrytn.dat: not found (looked for in FOLDER)"},
        FailureCase{"PicturesShort",
                    [](const TempDirectory& f) {
                      f.Write("speed-up.s3m", SmallSongBytes());
                      // The picture file cut to its first 1000 bytes; the module beside it is
                      // good, so the run gets as far as reading the pictures.
                      f.Write("p", PictureFileBytes(1000));
                    },
                    {"--pictures", "p"},
                    100,
                    "picture file FOLDER/p: ends at byte 1000 where 50001 bytes were needed"},
        FailureCase{"NoCard",
                    WithBoth,
                    {"--no-card"},
                    2,
                    "no sound card: the machine was started without one (--no-card)"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
