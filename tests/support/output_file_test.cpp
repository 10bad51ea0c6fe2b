// An output file written straight under its name, for a folder of one's own.
#include "support/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"

namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(OutputFile, ANewFileIsWrittenUnderItsNameAlone) {
  TempDirectory folder;
  const auto path = folder.Path() / "00000001.png";
  ASSERT_EQ(WriteNewFile(path, "abc", 3), "");
  EXPECT_EQ(Contents(path), "abc");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(OutputFile, ANewFileNeverReplacesOneThere) {
  TempDirectory folder;
  const auto path = folder.Path() / "taken.png";
  ASSERT_EQ(WriteNewFile(path, "old", 3), "");
  const std::string error = WriteNewFile(path, "new", 3);
  EXPECT_EQ(error.find("cannot create " + path.string()), 0u) << error;
  EXPECT_EQ(Contents(path), "old");
}

TEST(OutputFile, ADiscardedNewFileIsRemoved) {
  TempDirectory folder;
  const auto path = folder.Path() / "part.png";
  {
    OutputFile file;
    ASSERT_EQ(file.CreateNew(path), "");
    file.Write("ab", 2);
  }  // not committed
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The file a commit replaces is held open while its name is taken, and freed
// apart from the run: the name still shows only the whole new file, nothing
// is left beside it, and a pipe put at the name meanwhile holds nothing up.
TEST(OutputFile, ACommitReplacesWhatIsThereWhole) {
  TempDirectory folder;
  for (const bool pipe : {false, true}) {
    const auto path = folder.Path() / "show.wav";
    ASSERT_EQ(WriteWholeFile(path, "old bytes", 9), "");
    OutputFile file;
    ASSERT_EQ(file.Create(path), "");
    file.Write("new", 3);
    if (pipe) {
      std::filesystem::remove(path);
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    ASSERT_EQ(file.Commit(), "");
    EXPECT_EQ(Contents(path), "new") << pipe;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << pipe;
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every legal name can be written, also where its side file's name would
// pass the 255 bytes a name can have, and replaced.
TEST(OutputFile, NamesUpTo255BytesAreWrittenAndReplaced) {
  for (const std::string& name :
       {std::string(244, 'a') + ".wav", std::string(255, 'b'), std::string(251, 'c') + ".png",
        std::string(200, 'd') + "." + std::string(54, 'e'),
        // a name of two-byte characters, cut between them
        [] {
          std::string wide;
          while (wide.size() + 2 <= 251) wide += "\xc3\xa9";
          return wide + ".txt";
        }()}) {
    TempDirectory folder;
    const fs::path path = folder.Path() / name;
    ASSERT_EQ(WriteWholeFile(path, "one", 3), "") << name.size();
    ASSERT_EQ(WriteWholeFile(path, "two", 3), "") << name.size();
    EXPECT_EQ(Contents(path), "two");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{name});
  }
}

// A killed writer's side file is removed by the next write of the name; a
// live writer's is left alone, and so is a file that only looks like one.
TEST(OutputFile, TheNextWriteRemovesAKilledWritersSideFile) {
  TempDirectory folder;
  const fs::path path = folder.Path() / "o.wav";
  std::ofstream(folder.Path() / ".o.part-AbC123.wav") << "left by a kill";
  std::ofstream(folder.Path() / ".o.part-AbC12.wav") << "not a side name";
  std::ofstream(folder.Path() / ".p.part-AbC123.wav") << "another name's";
  OutputFile live;
  ASSERT_EQ(live.Create(path), "");
  ASSERT_EQ(WriteWholeFile(path, "new", 3), "");
  EXPECT_TRUE(fs::exists(live.WrittenPath()));
  live.Write("live", 4);
  ASSERT_EQ(live.Commit(), "");
  EXPECT_EQ(Contents(path), "live");
  EXPECT_EQ(Names(folder.Path()),
            (std::vector<std::string>{".o.part-AbC12.wav", ".p.part-AbC123.wav", "o.wav"}));
}

// A symbolic link is written through: its target gets the new file, the link
// stays a link; a link to nothing yet makes its target.
TEST(OutputFile, ALinkIsWrittenThroughToItsTarget) {
  TempDirectory folder;
  fs::create_directory(folder.Path() / "store");
  std::ofstream(folder.Path() / "store/real.wav") << "old";
  fs::create_symlink("store/real.wav", folder.Path() / "link.wav");
  fs::create_symlink("store/later.wav", folder.Path() / "dangling.wav");
  ASSERT_EQ(WriteWholeFile(folder.Path() / "link.wav", "new", 3), "");
  ASSERT_EQ(WriteWholeFile(folder.Path() / "dangling.wav", "made", 4), "");
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "link.wav"));
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "dangling.wav"));
  EXPECT_EQ(Contents(folder.Path() / "store/real.wav"), "new");
  EXPECT_EQ(Contents(folder.Path() / "store/later.wav"), "made");
  EXPECT_EQ(Names(folder.Path() / "store"), (std::vector<std::string>{"later.wav", "real.wav"}));
}

}  // namespace
