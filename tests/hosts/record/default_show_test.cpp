// Where a run finds the show's two files when no option names them: the
// current folder first, else the default show found beside the program (an
// install prefix's share/quarrytone, or the program's own folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/file_names.h"
#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "hosts/common/show_files.h"
#include "hosts/record/record_fixture.h"
#include "hosts/record/record_options.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) {
  // The cases name files in folders that do not exist yet, such as share/quarrytone, so the
  // parents are made first; the file itself stays empty, since a search by name needs no contents.
  fs::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A failed assertion returns from Touch alone; the calling test is marked as failed but goes on.
  ASSERT_NE(file, nullptr) << path;
  std::fclose(file);
}

TEST(DefaultShow, FoundBesideTheProgram) {
  struct Case {
    const char* Name;
    std::vector<std::string> Files;  // under the prefix
    std::optional<std::string> Found;
  };
  const Case cases[] = {
      {"installed", {"bin/quarrytone", "share/quarrytone/speed-up.s3m"}, "share/quarrytone"},
      {"either file will do",
       {"bin/quarrytone", "share/quarrytone/quarrytn.dat"},
       "share/quarrytone"},
      {"a build's show folder, any case", {"bin/quarrytone", "bin/QUARRYTN.DAT"}, "bin"},
      {"the prefix before the program's folder",
       {"bin/speed-up.s3m", "share/quarrytone/speed-up.s3m"},
       "share/quarrytone"},
      {"an empty share folder", {"bin/quarrytone", "share/quarrytone/README"}, std::nullopt},
      {"nothing", {"bin/quarrytone"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh prefix for each case keeps the files of one from being found in the next.
    TempDirectory prefix;
    for (const std::string& file : c.Files) Touch(prefix.Path() / file);
    const std::optional<fs::path> found = FindDefaultShow(prefix.Path() / "bin");
    // Both sides must agree on whether there is a folder before either is dereferenced below; a
    // mismatch ends the whole test, not just this case.
    ASSERT_EQ(found.has_value(), c.Found.has_value()) << c.Name;
    if (found) {
      // The result is expected in canonical form, so the expected path is resolved too; otherwise
      // a symbolic link in the temporary path would make equal folders compare as different.
      EXPECT_EQ(*found, fs::canonical(prefix.Path() / *c.Found)) << c.Name;
    }
  }
  EXPECT_EQ(FindDefaultShow(""), std::nullopt);
}

TEST(DefaultShow, EachFileFromHereElseFromTheDefaultShow) {
  struct Case {
    const char* Name;
    std::vector<std::string> Here;
    std::vector<std::string> Args;
    std::string Module, Pictures;  // "default", "here" or the option's path
  };
  const Case cases[] = {
      {"nothing here", {}, {}, "default", "default"},
      {"the module here, in capitals", {"SPEED-UP.S3M"}, {}, "here", "default"},
      {"both here", {"speed-up.s3m", "quarrytn.dat"}, {}, "here", "here"},
      {"an option before both", {"quarrytn.dat"}, {"--pictures", "p.dat"}, "default", "p.dat"},
  };
  // The default show is shared by all the cases and only its paths matter: the one-byte files are
  // never played, as the options are parsed but no run is started.
  TempDirectory show;
  show.Write(kModuleFileName, {1});
  show.Write(kPictureFileName, {2});
  for (const Case& c : cases) {
    TempDirectory here;
    for (const std::string& name : c.Here) here.Write(name, {3});
    // Declared after the folder it enters, so it is destroyed before that folder is.
    WorkingFolder in(here.Path());
    std::vector<const char*> args;
    for (const std::string& arg : c.Args) args.push_back(arg.c_str());
    const CommandLine line = ParseRecordOptions(args, show.Path());
    auto chosen = [&](const char* name) -> std::string {
      for (const FileStandIn& stand_in : line.Options.Machine.StandIns)
        if (stand_in.Name == name)
          return stand_in.Path == show.Path() / name ? "default" : stand_in.Path.string();
      return "here";
    };
    EXPECT_EQ(chosen(kModuleFileName), c.Module) << c.Name;
    EXPECT_EQ(chosen(kPictureFileName), c.Pictures) << c.Name;
  }
}

// As an installed recorder started from an empty folder: it plays the
// default show, leaves the folder empty, and its help names where the show
// comes from and the two files a run there reads.
TEST(DefaultShow, APlainRunFromAnEmptyFolderPlaysIt) {
  TempDirectory prefix, empty;
  const fs::path show = prefix.Path() / "share" / "quarrytone";
  fs::create_directories(show);
  Touch(prefix.Path() / "bin" / "quarrytone-record");
  prefix.Write(std::string("share/quarrytone/") + kModuleFileName, SmallSongBytes());
  prefix.Write(std::string("share/quarrytone/") + kPictureFileName, PictureFileBytes());
  const std::optional<fs::path> found = FindDefaultShow(prefix.Path() / "bin");
  ASSERT_TRUE(found);

  WorkingFolder in(empty.Path());
  // Each run gets its own pair of streams, and their text is copied into the result before they
  // close at the end of the lambda.
  auto run = [&](std::vector<const char*> args) {
    CapturedStream out, err;
    RecorderRun result;
    result.Status =
        RecorderMain(args, Program{ZeroSystemGlobals, Main}, out.File(), err.File(), found);
    result.Out = out.Text();
    result.Err = err.Text();
    return result;
  };
  const RecorderRun played = run({"--key-at", "2", "--max-seconds", "60"});
  // Status 0 means the program ended by itself within the 60 seconds given.
  EXPECT_EQ(played.Status, 0) << played.Err;
  EXPECT_NE(played.Out.find("Quarrytone a Brindlemoor Production 1995."), std::string::npos);
  EXPECT_TRUE(FilesIn(empty.Path()).empty());
  // The help prints resolved paths, so the expected folder is made canonical as well.
  const std::string folder = fs::canonical(show).string();
  const RecorderRun help = run({"--help"});
  // The line breaks and the two spaces in the search pin the folder to a line of its own; the bare
  // path would also match inside the list of files.
  EXPECT_NE(help.Out.find("\n  " + folder + "\n"), std::string::npos) << help.Out;
  EXPECT_NE(
      help.Out.find("reads:\n    " + folder + "/speed-up.s3m\n    " + folder + "/quarrytn.dat\n"),
      std::string::npos)
      << help.Out;
  // With a module of one's own here, the help names it.
  empty.Write("Speed-Up.S3M", SmallSongBytes());
  // The module's name is found whatever its capitals and printed as it is spelled on disk, while
  // the pictures, absent here, still come from the default folder.
  const std::string here = fs::canonical(empty.Path()).string();
  EXPECT_NE(
      run({"--help"})
          .Out.find("reads:\n    " + here + "/Speed-Up.S3M\n    " + folder + "/quarrytn.dat\n"),
      std::string::npos);
}

}  // namespace
