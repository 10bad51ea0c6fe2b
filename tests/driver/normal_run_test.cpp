// A whole run that succeeds: the boot dialogue, the show ended by a key, the
// fade-out, the credits on a cleared text screen, exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "card/card.h"
#include "fixtures/keyed_system_run.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "machine/machine_core.h"
#include "machine/pit.h"

namespace {

constexpr uint16_t kTimerControlPort = Pit::kControlPort;
const uint16_t kCardBase = MachineConfig{}.CardBase;  // where the machine puts its card
const uint16_t kCardVoiceSelectPort = kCardBase + kVoiceSelectPort;
// The card answers on base + 0 to 0Fh and base + 100h to 10Fh.
bool IsCardPort(uint16_t port) { return port >= kCardBase && port < kCardBase + 0x110; }

// Keeps the machine time at which each piece of console text was written.
class TimedConsole : public RecordingHooks {
 public:
  std::vector<std::pair<Time, std::string>> Writes;
  void Console(std::string_view utf8) override {
    RecordingHooks::Console(utf8);
    Writes.emplace_back(CurrentMachineCore().Now(), std::string(utf8));
  }
  Time WriteOf(const std::string& text) const {
    for (const auto& [at, written] : Writes)
      if (written == text) return at;
    return -1;
  }
};

bool IsOut(const PortAccess& a, uint16_t port) {
  return a.Kind == PortAccessKind::kOut && a.Port == port;
}

class NormalRun : public testing::Test {
 protected:
  RunOutcome Run(RecordingHooks* hooks = nullptr, int channels = 4) {
    s3m::Module song = SmallSong();
    song.ChannelSettings = s3m::StandardChannelSettings(channels);
    folder_.Write("speed-up.s3m", s3m::Build(song));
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

// The 100 ms stand between "RUN" (and the channel set-up before it) and the
// timer; graphics come after the timer.
TEST_F(NormalRun, MusicStartsAHundredMillisecondsAfterRunAndBeforeGraphics) {
  TimedConsole hooks;
  Run(&hooks);
  const std::vector<PortAccess>& trace = hooks.Accesses;
  auto timer = std::find_if(trace.begin(), trace.end(),
                            [](const PortAccess& a) { return IsOut(a, kTimerControlPort); });
  ASSERT_NE(timer, trace.end());
  const Time run = hooks.WriteOf("RUN");
  ASSERT_GE(run, 0);
  EXPECT_GE(timer->At - run, 100 * kMillisecond);
  EXPECT_LT(timer->At - run, 101 * kMillisecond);
  // The last card access before it is the channel set-up's, before "READY." was printed.
  auto card = std::find_if(std::make_reverse_iterator(timer), trace.rend(),
                           [](const PortAccess& a) { return IsCardPort(a.Port); });
  ASSERT_NE(card, trace.rend());
  EXPECT_LT(card->At, hooks.WriteOf("READY."));
  auto graphics = std::find_if(hooks.ChangedFrames.begin(), hooks.ChangedFrames.end(),
                               [](const RecordingHooks::KeptFrame& f) { return f.Width == 320; });
  ASSERT_NE(graphics, hooks.ChangedFrames.end());
  EXPECT_GT(graphics->At, timer->At);
}

// After the timer is handed back every active voice fades in turn, 0 to the
// last, each ramp waited for; then the closing picture holds for ten seconds
// before the text screen comes back with the credits.
TEST_F(NormalRun, VoicesFadeOutOneAfterAnotherThenTheHold) {
  for (const auto& [channels, voices] : {std::pair{4, 14}, {15, 15}, {16, 16}}) {
    SCOPED_TRACE(channels);
    TimedConsole hooks;
    Run(&hooks, channels);
    const std::vector<PortAccess>& trace = hooks.Accesses;
    // The timer is handed back last of all its writes; the fade-out follows.
    auto removed = std::find_if(trace.rbegin(), trace.rend(),
                                [](const PortAccess& a) { return IsOut(a, kTimerControlPort); });
    ASSERT_NE(removed, trace.rend());
    std::vector<uint16_t> selected;
    for (auto a = removed.base(); a != trace.end(); ++a) {
      if (IsOut(*a, kCardVoiceSelectPort) && (selected.empty() || selected.back() != a->Value))
        selected.push_back(a->Value);
    }
    std::vector<uint16_t> expected;
    for (uint16_t voice = 0; voice < voices; ++voice) expected.push_back(voice);
    EXPECT_EQ(selected, expected);

    auto last_card = std::find_if(trace.rbegin(), trace.rend(),
                                  [](const PortAccess& a) { return IsCardPort(a.Port); });
    const Time faded = last_card->At;
    auto text = std::find_if(hooks.ChangedFrames.rbegin(), hooks.ChangedFrames.rend(),
                             [](const RecordingHooks::KeptFrame& f) { return f.Width == 320; });
    ASSERT_NE(text, hooks.ChangedFrames.rbegin()) << "no text screen after the graphics";
    const Time text_back = std::prev(text)->At;  // the first text frame after the last picture
    EXPECT_GE(text_back - faded, 10 * kSecond);
    EXPECT_LT(text_back - faded, 10 * kSecond + 50 * kMillisecond);
    EXPECT_GE(hooks.WriteOf("Quarrytone a Brindlemoor Production 1995."), faded + 10 * kSecond);
  }
}

}  // namespace
