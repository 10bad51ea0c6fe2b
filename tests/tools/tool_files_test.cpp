// What the picture tool and the song tool read and write: regular files only,
// of a size fit for their format, PNG sizes checked before decoding, short
// quotes of faulty lines, and every write checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "pictures/commands.h"
#include "song/tool.h"
#include "support/png_file.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;

using Outcome = ToolOutcome;

// The inputs that are not a file of the right kind, for both tools: each is
// refused at once with one line, and nothing is read from it.
struct InputCase {
  const char* Name;
  std::string Path;  // "FIFO", "FOLDER" and "BIG" are made in the test's folder
  std::string Reason;
};

class RefusedInput : public testing::TestWithParam<InputCase> {
 protected:
  std::string Input() {
    const std::string& name = GetParam().Path;
    if (name == "FIFO") {
      mkfifo((folder_.Path() / "fifo").c_str(), 0600);
      return (folder_.Path() / "fifo").string();
    }
    if (name == "FOLDER") return folder_.Path().string();
    if (name == "BIG") {
      std::ofstream(folder_.Path() / "big") << std::string((4 << 20) + 1, 'x');
      return (folder_.Path() / "big").string();
    }
    return name;
  }
  TempDirectory folder_;
};

TEST_P(RefusedInput, ThePictureToolSaysWhyInOneLine) {
  const std::string input = Input();
  for (const char* command : {"info", "unpack"}) {
    std::vector<std::string> args = {command, input};
    if (std::string(command) == "unpack") args.push_back((folder_.Path() / "out").string());
    const Outcome run = Pictures(args);
    EXPECT_EQ(run.Status, 1) << command;
    EXPECT_NE(run.Err.find(input + ": " + GetParam().Reason), std::string::npos) << run.Err;
    EXPECT_LT(run.Err.size(), 200u) << run.Err;
  }
}

TEST_P(RefusedInput, TheSongToolSaysWhyInOneLine) {
  const std::string input = Input();
  const Outcome run = Song({"-o", (folder_.Path() / "out.s3m").string(), input});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.find("quarrytone-song: the score file " + input + " " + GetParam().Reason), 0u)
      << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(folder_.Path() / "out.s3m"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedInput,
    testing::Values(InputCase{"Fifo", "FIFO", "is not a regular file (a device or a pipe)"},
                    InputCase{"Zero", "/dev/zero", "is not a regular file (a device or a pipe)"},
                    InputCase{"Folder", "FOLDER", "is a folder, not a file"},
                    InputCase{"Missing", "/nonexistent/x", "not found"},
                    InputCase{"Oversized", "BIG", "has 4194305 bytes, more than the "}),
    [](const auto& info) { return std::string(info.param.Name); });

// A PNG's header alone, saying 30000x30000: refused from the header, before
// gigabytes would be decoded.
std::vector<uint8_t> HugePngHeader() {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const uint8_t ihdr[] = {'I', 'H', 'D', 'R', 0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 2, 0, 0, 0};
  const uint8_t length[] = {0, 0, 0, 13};
  bytes.insert(bytes.end(), length, length + 4);
  bytes.insert(bytes.end(), ihdr, ihdr + sizeof ihdr);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, ihdr, sizeof ihdr));
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
  // An empty IDAT: the reader stops at the first one to look at the header.
  const uint8_t idat[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
  bytes.insert(bytes.end(), idat, idat + sizeof idat);
  const uint32_t idat_crc = static_cast<uint32_t>(crc32(0, idat + 4, 4));
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(idat_crc >> shift));
  return bytes;
}

TEST(PngFile, AHugePictureIsRefusedFromItsHeader) {
  TempDirectory folder;
  folder.Write("huge.png", HugePngHeader());
  RgbImage rgb;
  EXPECT_EQ(ReadRgbPng(folder.Path() / "huge.png", {320, 200}, rgb),
            "is 30000x30000, larger than 320x200");
  IndexedImage indexed;
  EXPECT_EQ(ReadIndexedPng(folder.Path() / "huge.png", {320, 200}, indexed),
            "is 30000x30000, larger than 320x200");
}

TEST(PngFile, APalettePngReadsBackAsWritten) {
  TempDirectory folder;
  IndexedImage image{3, 2, {0, 1, 2, 2, 1, 0}, {{0, 0, 0}, {255, 0, 0}, {1, 2, 3}}};
  ASSERT_EQ(WritePalettePng(folder.Path() / "p.png", image), "");
  IndexedImage back;
  ASSERT_EQ(ReadIndexedPng(folder.Path() / "p.png", {}, back), "");
  EXPECT_EQ(back.Indices, image.Indices);
  EXPECT_EQ(back.Palette, image.Palette);
}

TEST(SongScoreFiles, AFaultyLineOfAMegabyteIsQuotedShort) {
  TempDirectory folder;
  folder.Write("long.score", std::vector<uint8_t>(1 << 20, 'q'));
  const Outcome run =
      Song({"-o", (folder.Path() / "out.s3m").string(), (folder.Path() / "long.score").string()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_LT(run.Err.size(), 200u) << run.Err.substr(0, 300);
  EXPECT_NE(run.Err.find("qqq...'"), std::string::npos) << run.Err.substr(0, 300);
}

// A write that fails is reported with the file's name and a failing status;
// nothing claims success.
TEST(ToolOutputs, AFailedWriteIsReported) {
  const Outcome song = Song({"-o", "/dev/full", QUARRYTONE_SOURCE_DIR "/assets/song/10-setup.score",
                             QUARRYTONE_SOURCE_DIR "/assets/song/20-drums.score",
                             QUARRYTONE_SOURCE_DIR "/assets/song/30-harmony.score",
                             QUARRYTONE_SOURCE_DIR "/assets/song/40-melody.score",
                             QUARRYTONE_SOURCE_DIR "/assets/song/50-patterns.score",
                             QUARRYTONE_SOURCE_DIR "/assets/song/60-arrangement.score"});
  EXPECT_EQ(song.Status, 1);
  EXPECT_EQ(song.Out, "");
  EXPECT_NE(song.Err.find("cannot write /dev/full"), std::string::npos) << song.Err;

  TempDirectory folder;
  ASSERT_EQ(Pictures({"unpack", QUARRYTONE_DEFAULT_PICTURES, folder.Path().string()}).Status, 0);
  const Outcome pack = Pictures({"pack", folder.Path().string(), "/dev/full"});
  EXPECT_EQ(pack.Status, 1);
  EXPECT_EQ(pack.Out, "");
  EXPECT_NE(pack.Err.find("cannot write /dev/full"), std::string::npos) << pack.Err;
}

}  // namespace
