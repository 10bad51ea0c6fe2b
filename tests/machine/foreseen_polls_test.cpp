// A poll whose answer the machine foresees is skipped, not made: the clock
// moves over it in one step. A traced run makes every poll; the two must
// give the same sound, pictures, console text and final clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "card/card.h"
#include "fixtures/keyed_system_run.h"
#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "machine/gf1/gf1.h"
#include "machine/machine_core.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/platform.h"
#include "player/player.h"
#include "s3m_writer.h"

namespace {

// Folds what a run hands its host into a few numbers; tracing or not.
class DigestHooks : public RecordingHooks {
 public:
  explicit DigestHooks(bool trace) : trace_(trace) { KeepTrace = false; }
  bool WantsTrace() const override { return trace_; }
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override {
    AudioRate = frames_per_second;
    AudioFrames += frames;
    Fold(AudioHash, stereo, 2 * frames * sizeof(int16_t));
  }
  void Frame(const VgaFrame& frame) override {
    ++FrameCount;
    if (!frame.Changed) return;
    ++ChangedFrameCount;
    Fold(FrameHash, &frame.Number, sizeof frame.Number);
    Fold(FrameHash, &frame.At, sizeof frame.At);
    if (frame.Pixels != nullptr)
      Fold(FrameHash, frame.Pixels, size_t{frame.Width} * frame.Height * sizeof(uint32_t));
  }
  void Trace(const PortAccess& /*access*/) override { ++TracedAccesses; }
  void Pace(Time now) override { Fold(PaceHash, &now, sizeof now); }

  uint64_t AudioFrames = 0, AudioHash = kBasis;
  uint64_t ChangedFrameCount = 0, FrameHash = kBasis;
  uint64_t PaceHash = kBasis;  // when the host was given the chance to keep pace
  uint64_t TracedAccesses = 0;

 private:
  static constexpr uint64_t kBasis = 14695981039346656037u;
  static void Fold(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
  }
  bool trace_;
};

struct Outputs {
  int ExitCode;
  Time EndedAt;
  uint64_t AudioFrames, AudioHash, ChangedFrames, FrameHash, PaceHash;
  std::string Console;
  bool operator==(const Outputs&) const = default;
};

Outputs OutputsOf(const RunOutcome& run, const DigestHooks& hooks) {
  return {
      run.ExitCode,    run.EndedAt,    hooks.AudioFrames, hooks.AudioHash, hooks.ChangedFrameCount,
      hooks.FrameHash, hooks.PaceHash, hooks.ConsoleText};
}

// Eight channels, a new note with its own volume on every channel every
// other row and volume slides between: each note waits for one ramp down
// and one up.
s3m::Module EveryRowRamps() {
  s3m::Module song;
  song.ChannelSettings = s3m::StandardChannelSettings(8);
  song.InitialSpeed = 2;
  song.Orders = {0, 0, s3m::kOrderEnd};
  s3m::Instrument tone{.Name = "tone", .Loop = true, .LoopBegin = 0, .LoopEnd = 200};
  for (int i = 0; i < 200; ++i)
    tone.Data.push_back(static_cast<uint8_t>(128 + (i * 29) % 120 - 60));
  song.Instruments = {tone};
  s3m::Pattern pattern{.Rows = 64};
  for (uint8_t row = 0; row < 64; ++row) {
    for (uint8_t ch = 0; ch < 8; ++ch) {
      if ((row + ch) % 2 == 0) {
        pattern.Events.push_back({.Row = row,
                                  .Channel = ch,
                                  .Note = s3m::Note(4, static_cast<uint8_t>((row + ch) % 12)),
                                  .Instrument = 1,
                                  .Volume = static_cast<uint8_t>((row * 7 + ch * 11) % 65)});
      } else {
        pattern.Events.push_back({.Row = row,
                                  .Channel = ch,
                                  .Command = s3m::Command('D'),
                                  .Info = row % 4 == 1 ? uint8_t{0x40} : uint8_t{0x06}});
      }
    }
  }
  song.Patterns = {pattern};
  return song;
}

Outputs RunShow(const std::filesystem::path& folder, bool trace, Time key_at) {
  MachineConfig config;
  config.Directory = folder;
  DigestHooks hooks(trace);
  const RunOutcome run = RunSystemWithKey(config, key_at, &hooks);
  EXPECT_EQ(hooks.TracedAccesses > 0, trace);
  return OutputsOf(run, hooks);
}

TEST(ForeseenPolls, AShowOfRampWaitsSoundsAndEndsAsWithEveryPollMade) {
  TempDirectory folder;
  folder.Write("speed-up.s3m", s3m::Build(EveryRowRamps()));
  folder.Write("quarrytn.dat", PictureFileBytes());
  // Mid-song, so that the key lands among the waits.
  const Time key_at = 9 * kSecond + 123 * kMicrosecond;
  const Outputs exact = RunShow(folder.Path(), true, key_at);
  EXPECT_GT(exact.AudioFrames, 0u);
  EXPECT_GT(exact.ChangedFrames, 0u);
  EXPECT_EQ(RunShow(folder.Path(), false, key_at), exact);
}

TEST(ForeseenPolls, ARealSongSoundsAndEndsAsWithEveryPollMade) {
  const std::filesystem::path module =
      std::filesystem::path(QUARRYTONE_MODULES_DIR) / "inside_out.s3m";
  if (std::string_view(QUARRYTONE_MODULES_DIR).empty() || !std::filesystem::exists(module))
    GTEST_SKIP() << "no " << module;
  TempDirectory folder;
  std::ifstream in(module, std::ios::binary);
  folder.Write("speed-up.s3m", std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  folder.Write("quarrytn.dat", PictureFileBytes());
  const Time key_at = 40 * kSecond;
  EXPECT_EQ(RunShow(folder.Path(), false, key_at), RunShow(folder.Path(), true, key_at));
}

// The wait itself, on the card's corner cases: the clock it ends at, what
// it answered, and the card's voice as it left it.
struct WaitResult {
  Time EndedAt;
  bool Stopped;
  uint16_t Volume;
  uint8_t RampControl;
  uint64_t AudioFrames, AudioHash, PaceHash;
  bool operator==(const WaitResult&) const = default;
};

constexpr uint8_t kHeardVoice = 3;
uint8_t waited_voice = 0;
int ticks_taken = 0;

// Every tick changes the volume of a voice that is heard, so that a tick
// taken late shows in the sound; the first two also start the waited-for
// voice on a new ramp down.
void TickHandler() {
  ++ticks_taken;
  PortWrite8(0x342, kHeardVoice);
  PortWrite8(0x343, 0x09);
  PortWrite16(0x344, static_cast<uint16_t>(0x8000 + ticks_taken * 0x0530));
  if (ticks_taken <= 2) {
    PortWrite8(0x342, waited_voice);
    PortWrite8(0x343, 0x07);  // ramp start
    PortWrite8(0x345, 0x10);
    PortWrite8(0x343, 0x0D);  // ramp control: down, running
    PortWrite8(0x345, 0x40);
  }
  PortWrite8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

struct WaitCase {
  const char* name;
  uint8_t voice;
  uint8_t rate;         // ramp rate register: step, and the interval in bits 7..6
  uint8_t reset_after;  // the reset register written before the wait
  bool ticks;           // timer ticks during the wait
  bool stops;
};

WaitResult Wait(bool trace, const WaitCase& c) {
  DigestHooks hooks(trace);
  WaitResult result{};
  const RunOutcome run = RunCode(
      MachineConfig{},
      [&] {
        CardBase = 0x240;
        ResetCard();
        CardPoke(0, 0x40);  // what every voice at address 0 plays
        waited_voice = c.voice;
        ticks_taken = 0;
        if (c.ticks) {
          SetInterruptVector(8, TickHandler);
          PortWrite8(Pit::kControlPort, 0x34);
          PortWrite8(Pit::kChannel0Port, 0x00);  // 1,024 counts: a tick every 858 us
          PortWrite8(Pit::kChannel0Port, 0x04);
        }
        PortWrite8(0x342, c.voice);
        PortWrite8(0x343, 0x09);
        PortWrite16(0x344, 0x4000);  // volume
        PortWrite8(0x343, 0x08);     // ramp end
        PortWrite8(0x345, 0xE0);
        PortWrite8(0x343, 0x06);
        PortWrite8(0x345, c.rate);
        PortWrite8(0x343, 0x0D);  // up, running
        PortWrite8(0x345, 0x00);
        PortWrite8(0x343, 0x4C);
        PortWrite8(0x345, c.reset_after);
        const PortPoll poll{0x342, c.voice, 2, 0x343, 0x8D, 0x345, 0x01};
        result.Stopped = PollPortUntilSet(&poll, 16384);
        result.Volume = CurrentMachineCore().Card()->VoiceVolume(c.voice);
        result.RampControl = CurrentMachineCore().Card()->RampControl(c.voice);
      },
      &hooks);
  result.EndedAt = run.EndedAt;
  result.AudioFrames = hooks.AudioFrames;
  result.AudioHash = hooks.AudioHash;
  result.PaceHash = hooks.PaceHash;
  return result;
}

TEST(ForeseenPolls, AWaitEndsAsWithEveryPollMade) {
  // The card runs 15 voices, 0 to 14.
  const WaitCase cases[] = {
      {"every frame", 5, 0x3F, 7, false, true},
      {"one step every 8 frames", 5, 0x7F, 7, false, true},
      {"every 512 frames: the wait gives up", 5, 0xFF, 7, false, false},
      {"unheard", 5, 0x3F, 1, false, true},
      {"in reset: the latch never changes", 5, 0x3F, 0, false, false},
      {"ticks restart the ramp while it is waited for", 5, 0x4A, 7, true, true},
      // Until a tick lands inside a poll and its handler's voice is read.
      {"a voice the card does not run, with ticks", 20, 0x3F, 7, true, true},
  };
  for (const WaitCase& c : cases) {
    const WaitResult exact = Wait(true, c);
    EXPECT_EQ(exact.Stopped, c.stops) << c.name;
    EXPECT_EQ(Wait(false, c), exact) << c.name;
  }
}

}  // namespace
