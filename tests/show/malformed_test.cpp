// Picture files that break every rule of the run-length code, shown by the
// whole system through every stretch of the show: the show still runs to its
// closing picture and the run ends normally.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "s3m_writer.h"

namespace {

constexpr uint32_t kPictureBlock = 50001;
const std::string kCredits = "Quarrytone a Brindlemoor Production 1995.\r\n\r\n";

// 64 orders of a 16-row pattern at the fastest pace: the song passes every
// stretch of the show and reaches order 63, row 12 in about ten seconds.
std::vector<uint8_t> SongThroughEveryStretch() {
  s3m::Module song;
  song.InitialSpeed = 1;
  song.InitialTempo = 255;
  song.Instruments.push_back({.Data = std::vector<uint8_t>(64, 200)});
  song.Patterns.push_back(
      {.Events = {{.Row = 0, .Channel = 0, .Note = s3m::Note(4, 0), .Instrument = 1},
                  {.Row = 15, .Channel = 1, .Command = s3m::Command('C'), .Info = 0}}});
  song.Orders.assign(64, 0);
  song.Orders.push_back(s3m::kOrderEnd);
  return s3m::Build(song);
}

// The picture block filled with `picture`'s bytes, the rest of the file kept.
std::vector<uint8_t> WithPictureBlock(const std::function<uint8_t(uint32_t)>& picture) {
  std::vector<uint8_t> file = PictureFileBytes();
  for (uint32_t i = 0; i < kPictureBlock; ++i) file[i] = picture(i);
  return file;
}

std::vector<uint8_t> Noise() {
  std::vector<uint8_t> file = PictureFileBytes();
  uint32_t state = 12345;
  for (uint8_t& byte : file) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 16);
  }
  return file;
}

struct HostilePictures {
  const char* Name;
  std::function<std::vector<uint8_t>()> File;
};

const HostilePictures kFiles[] = {
    // Leading runs of 65,535 and foreground runs without an end byte anywhere.
    {"RunsPastTheScreen", [] { return WithPictureBlock([](uint32_t) { return 0xFF; }); }},
    {"BackgroundRunsPastTheScreen", [] { return WithPictureBlock([](uint32_t) { return 0x7F; }); }},
    // Leading run 0x8080, then runs of no pixels up to the block's end.
    {"EmptyRunsToTheBlockEnd", [] { return WithPictureBlock([](uint32_t) { return 0x80; }); }},
    // Random runs, palette bytes above 63 and a random image for the dissolve.
    {"NoiseEverywhere", Noise},
};

class HostilePictureRun : public testing::TestWithParam<HostilePictures> {};

TEST_P(HostilePictureRun, ShowReachesItsEnd) {
  TempDirectory folder;
  folder.Write("speed-up.s3m", SongThroughEveryStretch());
  folder.Write("quarrytn.dat", GetParam().File());
  MachineConfig config;
  config.Directory = folder.Path();
  config.StopAt = 60 * kSecond;

  RunOutcome outcome = RunSystem(config);

  EXPECT_FALSE(outcome.Stopped);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Console;
  EXPECT_TRUE(outcome.Console.ends_with(kCredits)) << outcome.Console;
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePictureRun, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
