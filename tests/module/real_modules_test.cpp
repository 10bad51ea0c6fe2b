// Modules made by others with other trackers: they load, or fail as the rules
// for a malformed file say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/module_load_fixture.h"

namespace {

struct RealModule {
  const char* File;
  int ExitCode;
  const char* Console;  // what a failure printed
  uint8_t ChannelCount;
  uint8_t ActiveVoices;
};

const RealModule kModules[] = {
    {"AmigaLimits.s3m", 0, "", 2, 14},
    {"FreqLimits.s3m", 0, "", 1, 14},
    {"LoopReset.s3m", 0, "", 1, 14},
    {"NOP.s3m", 0, "", 0, 14},
    {"OffsetLoopWraparound.s3m", 0, "", 16, 16},
    {"OffsetPastSampleEnd.s3m", 0, "", 2, 14},
    {"OxxMemory.s3m", 0, "", 1, 14},
    {"ParamMemory.s3m", 0, "", 2, 14},
    // Its third sample is 239,900 bytes long: cut to the sample area.
    {"PatternDelays.s3m", 0, "", 4, 14},
    {"PatternDelaysRetrig.s3m", 0, "", 5, 14},
    {"PeriodLimit.s3m", 0, "", 2, 14},
    {"PortaSmpChange.s3m", 0, "", 2, 14},
    {"RetrigAfterNoteCut.s3m", 0, "", 2, 14},
    {"VibratoTypeChange.s3m", 0, "", 2, 14},
    // Empty slots point past the end of the file: a zero-byte read there is fine.
    {"data_jack.s3m", 0, "", 8, 14},
    {"inside_out.s3m", 0, "", 8, 14},
    // 242 instruments (cut to 99, the pattern table still found behind all 242), and
    // pattern 7 points past the end of the file.
    {"load_s3m_invalid_sample_size.s3m", 4, "\r\n Read error.\r\n", 25, 25},
    // Instrument 10's sample runs 14,356 bytes past the end of the file.
    {"mm2flash.s3m", 100, "Runtime error 100 at 0000:0070.\r\n", 16, 16},
    {"pattern_jump_st3_break.s3m", 0, "", 2, 14},
    {"pattern_loop_st321.s3m", 0, "", 16, 16},
    {"pattern_loop_st321_breakjump.s3m", 0, "", 16, 16},
    {"play_s3m_low_period_vibrato.s3m", 0, "", 1, 14},
    {"s3m_sample_porta.s3m", 0, "", 1, 14},
    {"stereo.s3m", 0, "", 1, 14},
    {"weirdloop.s3m", 0, "", 2, 14},
};

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class RealModules : public testing::TestWithParam<RealModule> {};

TEST_P(RealModules, LoadOrFailAsTheRulesSay) {
  if (std::string_view(QUARRYTONE_MODULES_DIR).empty())
    GTEST_SKIP() << "no folder of real modules: none at ../shared/modules beside the source "
                    "tree, and the CMake option QUARRYTONE_MODULES_DIR is not set";
  std::filesystem::path path = std::filesystem::path(QUARRYTONE_MODULES_DIR) / GetParam().File;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
  LoadedModule loaded = LoadFile(ReadWhole(path));
  EXPECT_EQ(loaded.ExitCode, GetParam().ExitCode);
  EXPECT_EQ(loaded.Console, GetParam().Console);
  EXPECT_EQ(loaded.Song.ChannelCount, GetParam().ChannelCount);
  EXPECT_EQ(loaded.Song.ActiveVoices, GetParam().ActiveVoices);
}

INSTANTIATE_TEST_SUITE_P(Shared, RealModules, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<RealModule>& info) {
                           std::string name = info.param.File;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
