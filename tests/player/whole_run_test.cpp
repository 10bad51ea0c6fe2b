// The player inside a whole run of the program: a one-note song, recorded,
// ended by a key press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures/keyed_system_run.h"
#include "fixtures/picture_file_fixture.h"
#include "machine/pit.h"
#include "player/pitch.h"
#include "player_fixture.h"

namespace {

using namespace player_test;

constexpr uint8_t kSpeed = 3;
constexpr uint8_t kTempo = 150;
constexpr uint16_t kDivisor = 19886;         // 2982950 / 150
constexpr int kWaveBytes = 32;               // one period of the square wave
constexpr double kCardRate = 617400.0 / 15;  // 14 active voices: the card runs 15
constexpr Time kKeyAt = 1500 * kMillisecond;

double Seconds(Time t) { return static_cast<double>(t) / kSecond; }

std::vector<uint8_t> OneNoteSong() {
  s3m::Module song;
  song.InitialSpeed = kSpeed;
  song.InitialTempo = kTempo;
  song.Orders = {0, s3m::kOrderEnd};
  s3m::Instrument square{.Loop = true, .LoopBegin = 0, .LoopEnd = kWaveBytes, .Volume = 48};
  for (int i = 0; i < kWaveBytes; ++i) square.Data.push_back(i < kWaveBytes / 2 ? 228 : 28);
  song.Instruments.push_back(square);
  song.Patterns.push_back({.Events = {{.Row = 0, .Channel = 0, .Note = 0x40, .Instrument = 1}}});
  return s3m::Build(song);
}

// Keeps the audio with the machine time of every frame: the card hands over
// every frame from power-on, in stretches of one rate each.
class TimedAudio : public RecordingHooks {
 public:
  struct Stretch {
    size_t FirstFrame;
    double StartSeconds;
    double Rate;
  };
  std::vector<Stretch> Stretches;

  void Audio(const int16_t* stereo, size_t frames, double rate) override {
    const size_t first = AudioSamples.size() / 2;
    const double start =
        Stretches.empty()
            ? 0.0
            : Stretches.back().StartSeconds +
                  static_cast<double>(first - Stretches.back().FirstFrame) / Stretches.back().Rate;
    RecordingHooks::Audio(stereo, frames, rate);
    if (Stretches.empty() || Stretches.back().Rate != rate)
      Stretches.push_back({first, start, rate});
  }

  double FrameSeconds(size_t frame) const {
    auto s = std::upper_bound(Stretches.begin(), Stretches.end(), frame,
                              [](size_t f, const Stretch& x) { return f < x.FirstFrame; });
    --s;
    return s->StartSeconds + static_cast<double>(frame - s->FirstFrame) / s->Rate;
  }

  size_t FrameAt(double seconds) const {
    size_t frame = 0;
    for (const Stretch& s : Stretches) {
      if (seconds >= s.StartSeconds) {
        frame = s.FirstFrame + static_cast<size_t>((seconds - s.StartSeconds) * s.Rate);
      }
    }
    return frame;
  }
};

class WholeRunTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    TempDirectory folder;
    folder.Write("speed-up.s3m", OneNoteSong());
    folder.Write("quarrytn.dat", PictureFileBytes());
    hooks_ = new TimedAudio;
    hooks_->KeepAudio = true;
    MachineConfig config;
    config.Directory = folder.Path();
    exit_code_ = RunSystemWithKey(config, kKeyAt, hooks_).ExitCode;
  }
  static void TearDownTestSuite() { delete hooks_; }

  // The first access at or after `from` that writes `value` to `port`.
  static size_t FindOut(uint16_t port, uint16_t value, size_t from = 0) {
    const auto& a = hooks_->Accesses;
    for (size_t i = from; i < a.size(); ++i) {
      if (a[i].Kind == PortAccessKind::kOut && a[i].Port == port && a[i].Value == value) return i;
    }
    return a.size();
  }

  // Where SetTimerRate of InstallTimer finished programming the tempo's divisor.
  static size_t InstallWrite() {
    for (size_t i = FindOut(Pit::kControlPort, 0x34); i + 2 < hooks_->Accesses.size();
         i = FindOut(Pit::kControlPort, 0x34, i + 1)) {
      if (hooks_->Accesses[i + 1].Value == (kDivisor & 0xFF) &&
          hooks_->Accesses[i + 2].Value == (kDivisor >> 8)) {
        return i + 2;
      }
    }
    return hooks_->Accesses.size();
  }

  static inline TimedAudio* hooks_ = nullptr;
  static inline int exit_code_ = -1;
};

TEST_F(WholeRunTest, FirstNoteStartsOnTheSpeedthTickAtTheCardsPitch) {
  ASSERT_EQ(exit_code_, 0);
  const size_t install = InstallWrite();
  ASSERT_LT(install, hooks_->Accesses.size());
  const double installed = Seconds(hooks_->Accesses[install].At);
  const double row0 = installed + kSpeed * kDivisor * Pit::kCountSeconds;
  // The handler's first act is the end of interrupt; the Speed-th one after
  // installation is the row tick of row 0 (the chained BIOS handler adds its own).
  size_t eoi = install;
  for (int tick = 0; tick < kSpeed; ++tick)
    eoi = FindOut(Pic::kCommandPort, Pic::kNonSpecificEoi, eoi + 1);
  ASSERT_LT(eoi, hooks_->Accesses.size());
  EXPECT_NEAR(Seconds(hooks_->Accesses[eoi].At), row0, 1 / kCardRate);

  std::vector<Time> times;
  const std::vector<std::string> calls = CardCalls(hooks_->Accesses, install, kCardBase, &times);
  const auto start = std::find(calls.begin(), calls.end(), "v0 start 0 mode 8");
  ASSERT_NE(start, calls.end());
  const double started = Seconds(times[start - calls.begin()]);
  // The handler's own port work (end of interrupt, the chained BIOS handler,
  // the waiting ramp, stop, frequency, addresses) comes before the voice start.
  EXPECT_GE(started, row0);
  EXPECT_LT(started, row0 + 200e-6);

  // The audio, at the card's rate since the reset.
  ASSERT_FALSE(hooks_->Stretches.empty());
  EXPECT_DOUBLE_EQ(hooks_->Stretches.back().Rate, kCardRate);
  const std::vector<int16_t>& audio = hooks_->AudioSamples;
  const size_t frames = audio.size() / 2;
  size_t onset = hooks_->FrameAt(installed);
  while (onset < frames && audio[2 * onset] == 0) ++onset;
  ASSERT_LT(onset, frames);
  // Heard within half a millisecond of the voice start: the slow ramp needs a
  // few frames to lift the voice above the last bit.
  const double heard = hooks_->FrameSeconds(onset);
  EXPECT_GE(heard, started);
  EXPECT_LT(heard, started + 500e-6);

  // The pitch: the frequency word for the note at PlaybackRate (44100), played
  // by a card that runs at 41160 frames a second.
  const double samples_per_frame = *FrequencyControl(0x40, 8363, 0, 44100) / 1024.0;
  const double expected_hz = samples_per_frame * kCardRate / kWaveBytes;
  std::vector<size_t> rising;
  for (size_t f = onset + 4000; f < onset + 40000 && f < frames; ++f) {
    if (audio[2 * (f - 1)] < 0 && audio[2 * f] >= 0) rising.push_back(f);
  }
  ASSERT_GT(rising.size(), 100u);
  const double period = static_cast<double>(rising.back() - rising.front()) / (rising.size() - 1);
  EXPECT_NEAR(kCardRate / period, expected_hz, expected_hz * 0.002);
}

TEST_F(WholeRunTest, FadeOutRampsEveryVoiceInTurn) {
  ASSERT_EQ(exit_code_, 0);
  // RemoveTimer: the timer back to its slowest rate.
  size_t removed = hooks_->Accesses.size();
  for (size_t i = FindOut(Pit::kControlPort, 0x34); i + 2 < hooks_->Accesses.size();
       i = FindOut(Pit::kControlPort, 0x34, i + 1)) {
    if (hooks_->Accesses[i + 1].Value == 0xFF && hooks_->Accesses[i + 2].Value == 0xFF) removed = i;
  }
  ASSERT_LT(removed, hooks_->Accesses.size());
  EXPECT_GT(hooks_->Accesses[removed].At, kKeyAt);
  // Voice 0 fades from level 48; the others, silent, still get their ramp.
  std::vector<std::string> expected = {"v0 ramp 04..D8 down 1F", "v0 wait", "v0 stop"};
  for (int v = 1; v < 14; ++v) {
    const std::string on = "v" + std::to_string(v) + " ";
    expected.insert(expected.end(), {on + "ramp 04..04 up 1F", on + "wait", on + "stop"});
  }
  EXPECT_EQ(CardCalls(hooks_->Accesses, removed), expected);
  // And the card is silent afterwards.
  const std::vector<int16_t>& audio = hooks_->AudioSamples;
  ASSERT_GT(audio.size(), 2000u);
  EXPECT_TRUE(std::all_of(audio.end() - 2000, audio.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
