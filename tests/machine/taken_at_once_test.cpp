// Port accesses the machine takes in one step where nobody sees them one by
// one: polls whose answer it foresees, skipped with the clock moved over
// them, and the bytes of a card memory upload. A traced run makes every
// access; the two must give the same sound, pictures, console text, card
// memory and final clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "platform/platform.h"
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

// What a run of a piece of code on the card gave its host, and its clock.
struct Heard {
  Time EndedAt;
  uint64_t AudioFrames, AudioHash, PaceHash;
  bool operator==(const Heard&) const = default;
};

Heard RunHeard(bool trace, const std::function<void()>& body) {
  DigestHooks hooks(trace);
  const RunOutcome run = RunCode(MachineConfig{}, body, &hooks);
  return {run.EndedAt, hooks.AudioFrames, hooks.AudioHash, hooks.PaceHash};
}

// The wait itself, on the card's corner cases: what it answered, and the
// card's voice as it left it.
struct WaitResult {
  bool Stopped;
  uint16_t Volume;
  uint8_t RampControl;
  Heard Run;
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

// Inside a run: TickHandler on the timer, every 858 us (1,024 counts).
void StartTicks() {
  ticks_taken = 0;
  SetInterruptVector(8, TickHandler);
  PortWrite8(Pit::kControlPort, 0x34);
  PortWrite8(Pit::kChannel0Port, 0x00);
  PortWrite8(Pit::kChannel0Port, 0x04);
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
  WaitResult result{};
  result.Run = RunHeard(trace, [&] {
    CardBase = 0x240;
    ResetCard();
    CardPoke(0, 0x40);  // what every voice at address 0 plays
    waited_voice = c.voice;
    if (c.ticks) StartTicks();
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
  });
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

// An upload while a voice plays the memory written, heard, with timer ticks
// whose handler changes the voice's volume between the bytes.
struct UploadResult {
  std::vector<uint8_t> Memory;
  Heard Run;
  bool operator==(const UploadResult&) const = default;
};

UploadResult Upload(bool trace, uint32_t address, uint32_t count, bool ticks) {
  constexpr uint32_t kBlockBytes = 5000;
  static uint8_t storage[kBlockBytes];
  for (uint32_t i = 0; i < kBlockBytes; ++i) storage[i] = static_cast<uint8_t>(i * 37 + i / 251);
  UploadResult result{};
  result.Run = RunHeard(trace, [&] {
    CardBase = 0x240;
    ResetCard();
    waited_voice = 9;
    if (ticks) StartTicks();
    // A voice that reads the bytes about as fast as they are written,
    // near the byte being written, so the sound tells when each landed.
    PortWrite8(0x342, kHeardVoice);
    PortWrite8(0x343, 0x09);
    PortWrite16(0x344, 0xC000);
    SetVoiceFrequency(kHeardVoice, 0x1370);
    StartVoice(kHeardVoice, 0x08, address & 0xFFFFF, address & 0xFFFFF,
               (address + count) & 0xFFFFF);
    // The block is shorter than the count: the bytes past it are 0, plus 128.
    CardPokeBlock(address, MakeBlock(storage, kBlockBytes), 7, count, 128);
    // The ports as the last byte left them: the register selected, and
    // the low data byte that a write of the high byte alone completes.
    result.Memory.push_back(PortRead8(0x343));
    PortWrite8(0x343, 0x43);
    PortWrite8(0x345, 0x00);
    PortWrite8(0x343, 0xC3);
    result.Memory.push_back(PortRead8(0x344));
    const Gf1& card = *CurrentMachineCore().Card();
    for (uint32_t a = 0; a < 0x2000; ++a) result.Memory.push_back(card.MemoryByte(a));
    for (uint32_t a = 0xFFF00; a < 0x100000; ++a) result.Memory.push_back(card.MemoryByte(a));
  });
  return result;
}

TEST(BytesAtOnce, AnUploadWritesAndSoundsAsWithEveryAccessMade) {
  struct Case {
    const char* name;
    uint32_t address, count;
    bool ticks;
  };
  const Case cases[] = {
      {"a few bytes", 0x180, 3, false},
      {"past the end of the block, across many events", 0x0F0, 6000, false},
      {"with ticks between the bytes", 0x100, 4000, true},
      {"up to the top of memory and round", 0xFFF80, 300, true},
  };
  for (const Case& c : cases) {
    const UploadResult exact = Upload(true, c.address, c.count, c.ticks);
    EXPECT_EQ(Upload(false, c.address, c.count, c.ticks), exact) << c.name;
  }
}

}  // namespace
