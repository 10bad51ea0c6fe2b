// An output file written straight under its name, for a folder of one's own.
#include "support/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
