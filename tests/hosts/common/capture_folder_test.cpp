/*
 * Checks captures by reading back the bytes on disk. One test runs two CaptureFolder objects over
 * a directory that already holds a numbered file, so free numbers must be found from what is
 * there. The other feeds a SoundCapture in pieces and reads the header after each, so Audio must
 * leave a complete file whenever it returns.
 */
#include "hosts/common/capture_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fixtures/machine_harness.h"

namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CaptureFolder, NumberedNamesNeverReplaceAFile) {
  TempDirectory folder;
  const auto captures = folder.Path() / "captures";
  std::filesystem::create_directories(captures);
  std::ofstream(captures / "quarrytone-0002.png") << "mine";
  CaptureFolder capture(captures);
  std::filesystem::path saved;
  // 0002 is taken by the file written above, so the second save skips from 0001 to 0003.
  for (const char* expected :
       {"quarrytone-0001.png", "quarrytone-0003.png", "quarrytone-0004.png"}) {
    ASSERT_EQ(capture.SaveNew("png", {'p', 'n', 'g'}, saved), "");
    EXPECT_EQ(saved.filename(), expected);
    EXPECT_EQ(Bytes(saved), "png");
  }
  EXPECT_EQ(Bytes(captures / "quarrytone-0002.png"), "mine");
  // Another capture at work in the same folder takes its own numbers too.
  CaptureFolder other(captures);
  int fd = -1;
  ASSERT_EQ(other.CreateNew("wav", fd, saved), "");
  close(fd);
  // Numbers run separately for each extension: the first wav gets 0001 although a png has it,
  // while the next png goes past 0001 to 0004.
  EXPECT_EQ(saved.filename(), "quarrytone-0001.wav");
  ASSERT_EQ(other.SaveNew("png", {'x'}, saved), "");
  EXPECT_EQ(saved.filename(), "quarrytone-0005.png");
  // Nothing but the captures is left behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(captures)) ++files;
  EXPECT_EQ(files, 6u);
}

TEST(SoundCapture, TheFileIsAValidWavAfterEveryPiece) {
  TempDirectory folder;
  CaptureFolder captures(folder.Path());
  SoundCapture sound;
  ASSERT_EQ(sound.Start(captures), "");
  const int16_t piece[6] = {1, -1, 2, -2, 3, -3};
  for (size_t pieces = 1; pieces <= 3; ++pieces) {
    sound.Audio(piece, 3, 41160);
    const std::string wav = Bytes(sound.File());
    // Three stereo frames of 16-bit samples add 12 bytes to the 44 of header: 56, 68, then 80.
    ASSERT_EQ(wav.size(), 44 + pieces * sizeof piece);
    auto little = [&wav](size_t at) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(wav[at + i])} << (8 * i);
      return v;
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(little(4), wav.size() - 8);
    EXPECT_EQ(little(24), 41160u);
    EXPECT_EQ(little(40), pieces * sizeof piece);
  }
  // A piece at another rate ends the recording: the file keeps what it had.
  sound.Audio(piece, 3, 44100);
  EXPECT_FALSE(sound.Recording());
  EXPECT_EQ(Bytes(sound.File()).size(), 44 + 3 * sizeof piece);
}

}  // namespace
