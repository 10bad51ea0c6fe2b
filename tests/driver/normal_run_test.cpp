// A whole run that succeeds: the boot dialogue, the show ended by a key, the
// fade-out, the credits on a cleared text screen, exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/keyed_system_run.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"

namespace {

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kCardBase = 0x240;  // where the machine puts its card
constexpr uint16_t kVoiceSelectPort = kCardBase + 0x102;

class NormalRun : public testing::Test {
 protected:
  RunOutcome Run(RecordingHooks* hooks = nullptr) {
    folder_.Write("speed-up.s3m", SmallSongBytes());
    folder_.Write("quarrytn.dat", PictureFileBytes());
    MachineConfig config;
    config.Directory = folder_.Path();
    config.StopAt = 120 * kSecond;
    return RunSystemWithKey(config, 2 * kSecond, hooks);
  }

  TempDirectory folder_;
};

TEST_F(NormalRun, PrintsTheDialogueThenTheCreditsAndExitsWithZero) {
  RunOutcome outcome = Run();

  EXPECT_EQ(outcome.Console,
            "LOAD\"L\u00C5MER\",8,1:LOAD\r\n"
            "\r\n"
            "SEARCHING FOR L\u00C5MER\r\n"
            "LOADING\r\n"
            "READY.\r\n"
            "RUN\r\n"
            "\r\n"
            "Quarrytone a Brindlemoor Production 1995.\r\n"
            "\r\n");
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_FALSE(outcome.Stopped);
  ASSERT_EQ(outcome.Screen.size(), 25u);
  EXPECT_EQ(outcome.Screen[0], "Quarrytone a Brindlemoor Production 1995.");
  for (size_t row = 1; row < outcome.Screen.size(); ++row) EXPECT_EQ(outcome.Screen[row], "");
  // The 100 ms before the music and the 10 s on the closing picture.
  EXPECT_GE(outcome.EndedAt, 10100 * kMillisecond);
}

TEST_F(NormalRun, MusicStartsAfterAHundredMillisecondsAndBeforeGraphics) {
  RecordingHooks hooks;
  Run(&hooks);
  const std::vector<PortAccess>& trace = hooks.Accesses;
  auto timer = std::find_if(trace.begin(), trace.end(), [](const PortAccess& a) {
    return a.Kind == PortAccessKind::kOut && a.Port == kTimerControlPort;
  });
  ASSERT_NE(timer, trace.end());
  // The last card access before it is the channel set-up's, before "READY." was printed.
  auto card = std::find_if(
      std::make_reverse_iterator(timer), trace.rend(),
      [](const PortAccess& a) { return a.Port >= kCardBase && a.Port < kCardBase + 0x110; });
  ASSERT_NE(card, trace.rend());
  EXPECT_GE(timer->At - card->At, 100 * kMillisecond);
  auto graphics = std::find_if(hooks.ChangedFrames.begin(), hooks.ChangedFrames.end(),
                               [](const RecordingHooks::KeptFrame& f) { return f.Width == 320; });
  ASSERT_NE(graphics, hooks.ChangedFrames.end());
  EXPECT_GT(graphics->At, timer->At);
}

TEST_F(NormalRun, VoicesFadeOutOneAfterAnother) {
  RecordingHooks hooks;
  Run(&hooks);
  const std::vector<PortAccess>& trace = hooks.Accesses;
  // The timer is handed back last of all its writes; the fade-out follows.
  auto removed = std::find_if(trace.rbegin(), trace.rend(), [](const PortAccess& a) {
    return a.Kind == PortAccessKind::kOut && a.Port == kTimerControlPort;
  });
  ASSERT_NE(removed, trace.rend());
  std::vector<uint16_t> voices;
  for (auto a = removed.base(); a != trace.end(); ++a) {
    bool select = a->Kind == PortAccessKind::kOut && a->Port == kVoiceSelectPort;
    if (select && (voices.empty() || voices.back() != a->Value)) voices.push_back(a->Value);
  }
  std::vector<uint16_t> expected;
  for (uint16_t voice = 0; voice < 14; ++voice) expected.push_back(voice);
  EXPECT_EQ(voices, expected);
}

}  // namespace
