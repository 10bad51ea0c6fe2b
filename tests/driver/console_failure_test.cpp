// A console write that fails (standard output on a full disk) is reported with
// the location of the step that wrote, so every step can be told apart.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/keyed_system_run.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"

namespace {

struct Scenario {
  const char* Name;
  bool CardPresent;
  bool ModulePresent;
  // The location reported when write 1, 2, ... fails, up to the last write.
  std::vector<std::string> Locations;
};

// Boot lines 1 to 7 write their text, then CR LF; an empty line writes CR LF only.
const std::vector<std::string> kBoot = {"0101", "0101", "0102", "0103", "0103", "0104", "0104"};

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

const Scenario kScenarios[] = {
    {"NormalRun", true, true,
     Then(kBoot, {"0105", "0105", "0106", "0106", "0107", "00E0", "00E0", "00F0"})},
    {"MissingModule", true, false, Then(kBoot, {"0090", "00B0", "00B0"})},
    {"NoCard", false, true, Then(kBoot, {"00C0", "00D0", "00D0"})},
};

// The location in "Runtime error 101 at 0000:XXXX.", if the run ended so.
std::optional<std::string> ReportedLocation(const RunOutcome& outcome) {
  static const std::string kStart = "Runtime error 101 at 0000:";
  static const std::string kEnd = ".\r\n";
  const std::string& text = outcome.Console;
  const size_t at = text.rfind(kStart);
  if (outcome.ExitCode != 101 || at == std::string::npos) return std::nullopt;
  const size_t digits = at + kStart.size();
  if (text.size() != digits + 4 + kEnd.size() || text.compare(digits + 4, kEnd.size(), kEnd) != 0)
    return std::nullopt;
  return text.substr(digits, 4);
}

class ConsoleFailure : public testing::TestWithParam<Scenario> {};

TEST_P(ConsoleFailure, EachWriteReportsItsStep) {
  const Scenario& scenario = GetParam();
  TempDirectory folder;
  if (scenario.ModulePresent) folder.Write("speed-up.s3m", SmallSongBytes());
  folder.Write("quarrytn.dat", PictureFileBytes());

  std::vector<std::string> reported;
  for (uint32_t write = 1;; ++write) {
    MachineConfig config;
    config.Directory = folder.Path();
    config.CardPresent = scenario.CardPresent;
    config.StopAt = 60 * kSecond;
    config.ConsoleFailsAtWrite = write;
    const RunOutcome outcome = RunSystemWithKey(config, 2 * kSecond);
    const std::optional<std::string> location = ReportedLocation(outcome);
    if (!location) {
      // Past the last write the run ends as it would without the failure.
      EXPECT_NE(outcome.ExitCode, 101) << "write " << write;
      break;
    }
    reported.push_back(*location);
    ASSERT_LT(write, 100u) << "a run of the small song makes far fewer writes";
  }
  EXPECT_EQ(reported, scenario.Locations);
}

INSTANTIATE_TEST_SUITE_P(Steps, ConsoleFailure, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
