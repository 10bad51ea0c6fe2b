// An output file written straight under its name, for a folder of one's own.
#include "support/output_file.h"

#include <gtest/gtest.h>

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

}  // namespace
