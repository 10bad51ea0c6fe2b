// Hostile modules played by the whole system: whatever the song holds, the
// show runs, a key ends it on time, and the recorder can always stop the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fixtures/keyed_system_run.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "hosts/record/record_fixture.h"
#include "s3m_writer.h"

namespace {

using s3m::Command;
using s3m::Event;

const std::string kCredits = "Quarrytone a Brindlemoor Production 1995.\r\n";
constexpr Time kKeyAt = 3 * kSecond;
// After the key: the closing picture's ten seconds, and the fade of 16 voices.
constexpr Time kClosingAtLeast = 10 * kSecond;
constexpr Time kClosingAtMost = 11 * kSecond;

Event At(uint8_t row, uint8_t channel, char command, uint8_t info) {
  return Event{.Row = row, .Channel = channel, .Command = Command(command), .Info = info};
}

// The small song with `events` in its only pattern, after its own.
s3m::Module SongWith(std::vector<Event> events) {
  s3m::Module song = SmallSong();
  for (const Event& event : song.Patterns[0].Events) events.push_back(event);
  song.Patterns[0].Events = events;
  return song;
}

// The same event on every row of the pattern.
std::vector<Event> EveryRow(Event event) {
  std::vector<Event> events;
  for (uint8_t row = 0; row < 64; ++row) {
    event.Row = row;
    events.push_back(event);
  }
  return events;
}

s3m::Module HighChannels() {
  std::vector<Event> events;
  for (uint8_t channel = 16; channel < 32; ++channel) {
    events.push_back({.Row = 0,
                      .Channel = channel,
                      .Note = 0x40,
                      .Instrument = 1,
                      .Volume = 64,
                      .Command = Command('T'),
                      .Info = 0});
    events.push_back(At(1, channel, 'A', 0));
  }
  s3m::Module song = SongWith(events);
  song.ChannelSettings = s3m::StandardChannelSettings(4);
  song.ChannelSettings[20] = 3;  // a fifth channel in use, beyond the state arrays
  return song;
}

s3m::Module InstrumentsBeyondTheSong() {
  std::vector<Event> events;
  const uint8_t numbers[] = {2, 99, 100, 255};
  for (uint8_t i = 0; i < 4; ++i) {
    events.push_back(
        {.Row = static_cast<uint8_t>(i), .Channel = i, .Note = 0x40, .Instrument = numbers[i]});
    // A note without an instrument plays the channel's last one.
    events.push_back({.Row = static_cast<uint8_t>(i + 8), .Channel = i, .Note = 0x52});
  }
  return SongWith(events);
}

s3m::Module ValuesOutOfRange() {
  std::vector<Event> events;
  const uint8_t notes[] = {0x0C, 0x0F, 0x9F, 0xBB, 0xFD, 0x00};
  const uint8_t volumes[] = {65, 0x7F, 0x80, 0xFE, 0xFF, 0};
  for (uint8_t i = 0; i < 6; ++i) {
    events.push_back({.Row = static_cast<uint8_t>(2 * i),
                      .Channel = 1,
                      .Note = notes[i],
                      .Instrument = 1,
                      .Volume = volumes[i]});
  }
  const uint8_t commands[] = {0, 7, 27, 200, 255};
  for (uint8_t i = 0; i < 5; ++i) {
    events.push_back(
        {.Row = static_cast<uint8_t>(20 + i), .Channel = 2, .Command = commands[i], .Info = 0xFF});
  }
  for (uint8_t high = 0; high < 16; ++high)
    events.push_back(At(static_cast<uint8_t>(30 + high), 3, 'S', static_cast<uint8_t>(high << 4)));
  events.push_back({.Row = 50,
                    .Channel = 1,
                    .Note = 0x40,
                    .Instrument = 1,
                    .Command = Command('O'),
                    .Info = 0xFF});  // offset past the sample's end
  events.push_back(At(51, 1, 'J', 0xFF));
  return SongWith(events);
}

s3m::Module TempoAndSpeedZero() { return SongWith({At(0, 1, 'A', 0), At(0, 2, 'T', 0)}); }

s3m::Module MarkersOnly() {
  s3m::Module song = SmallSong();
  song.Orders = {s3m::kOrderSkip, s3m::kOrderSkip, s3m::kOrderEnd};
  return song;
}

// Every byte non-zero: one row of notes that runs to the block's end.
s3m::Module NoRowEnds() {
  s3m::Module song = SmallSong();
  std::vector<uint8_t> packed;
  for (int i = 0; i < 400; ++i) packed.insert(packed.end(), {0x21, 0x40, 0x01});
  song.Patterns[0].Packed = packed;
  return song;
}

s3m::Module PatternsWithoutBlocks() {
  s3m::Module song = SmallSong();
  song.Orders = {1, 42, 99, 0, s3m::kOrderEnd};
  return song;
}

s3m::Module BreaksPastTheLastRow() {
  s3m::Module song = SongWith({At(2, 1, 'C', 0x99), At(3, 1, 'C', 0xFF)});
  song.Orders = {0, 0, 0, s3m::kOrderEnd};
  return song;
}

// A loop end without its start, a start and end on one row, and a loop whose
// start lies in another pattern.
s3m::Module TangledLoops() {
  s3m::Module song = SongWith(
      {At(1, 1, 'S', 0xB3), At(4, 1, 'S', 0xB0), At(4, 2, 'S', 0xBF), At(60, 1, 'S', 0xB0)});
  song.Patterns.push_back({.Events = {At(5, 1, 'S', 0xBF)}});
  song.Orders = {0, 1, 1, s3m::kOrderEnd};
  return song;
}

// A loop started on a row that also breaks starts at row 98, so its jump back
// leaves the row counter at 98 until the next row end turns it into the break.
s3m::Module LoopOnABreakRow() {
  return SongWith({At(3, 1, 'C', 0x10), At(3, 2, 'S', 0xB0), At(3, 3, 'S', 0xB1)});
}

s3m::Module DelaysOnEveryRow() {
  s3m::Module song = SongWith(EveryRow(At(0, 1, 'S', 0xEF)));
  song.InitialSpeed = 1;
  return song;
}

s3m::Module CutsAndDelaysPastTheSpeed() {
  s3m::Module song = SongWith({{.Row = 1,
                                .Channel = 1,
                                .Note = 0x40,
                                .Instrument = 1,
                                .Command = Command('S'),
                                .Info = 0xDF},
                               At(2, 0, 'S', 0xC0),
                               At(3, 0, 'S', 0xCF),
                               At(4, 2, 'S', 0xE0)});
  song.InitialSpeed = 3;
  return song;
}

s3m::Module EndlessPitchSlides() {
  std::vector<Event> events = EveryRow(At(0, 0, 'E', 0x7F));
  for (const Event& up : EveryRow(At(0, 1, 'F', 0x7F))) events.push_back(up);
  events.push_back({.Row = 0, .Channel = 1, .Note = 0x40, .Instrument = 1});
  s3m::Module song = SongWith(events);
  song.InitialSpeed = 31;
  return song;
}

// Six long samples on a 256 KiB card: the later ones lie past its memory.
s3m::Module SamplesPastTheCard() {
  s3m::Module song = SmallSong();
  for (int n = 0; n < 6; ++n) {
    s3m::Instrument sample{.Loop = n % 2 == 0, .LoopBegin = 10, .LoopEnd = 60000};
    sample.Data.assign(60000, static_cast<uint8_t>(40 * n + 3));
    song.Instruments.push_back(sample);
  }
  std::vector<Event> events;
  for (uint8_t n = 2; n <= 7; ++n)
    events.push_back({.Row = static_cast<uint8_t>(n), .Channel = 2, .Note = 0x40, .Instrument = n});
  song.Patterns[0].Events = events;
  return song;
}

struct HostileSong {
  const char* Name;
  std::function<s3m::Module()> Song;
  uint32_t CardKib = 1024;
};

const HostileSong kSongs[] = {
    {"EventsForChannels16To31", HighChannels},
    {"InstrumentNumbersBeyondTheSong", InstrumentsBeyondTheSong},
    {"NotesVolumesAndCommandsOutOfRange", ValuesOutOfRange},
    {"TempoAndSpeedZero", TempoAndSpeedZero},
    {"OrderListOfMarkersOnly", MarkersOnly},
    {"PatternWithoutRowEnds", NoRowEnds},
    {"OrdersNamingPatternsWithoutBlocks", PatternsWithoutBlocks},
    {"BreaksPastTheLastRow", BreaksPastTheLastRow},
    {"TangledLoops", TangledLoops},
    {"LoopStartedOnABreakRow", LoopOnABreakRow},
    {"PatternDelayOnEveryRow", DelaysOnEveryRow},
    {"CutsAndDelaysPastTheSpeed", CutsAndDelaysPastTheSpeed},
    {"EndlessPitchSlides", EndlessPitchSlides},
    {"SamplesPastTheSmallCard", SamplesPastTheCard, 256},
};

class HostileSongRun : public testing::TestWithParam<HostileSong> {};

// The show plays whatever the song does, and the key ends it as always:
// closing picture, fade, credits, exit 0, on time.
TEST_P(HostileSongRun, PlaysUntilTheKeyAndEndsNormally) {
  TempDirectory folder;
  folder.Write("speed-up.s3m", s3m::Build(GetParam().Song()));
  folder.Write("quarrytn.dat", PictureFileBytes());
  MachineConfig config;
  config.Directory = folder.Path();
  config.CardMemoryKib = GetParam().CardKib;
  config.StopAt = 60 * kSecond;

  RunOutcome outcome = RunSystemWithKey(config, kKeyAt);

  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Console;
  EXPECT_TRUE(outcome.Console.ends_with(kCredits + "\r\n")) << outcome.Console;
  EXPECT_GE(outcome.EndedAt, kKeyAt + kClosingAtLeast);
  EXPECT_LE(outcome.EndedAt, kKeyAt + kClosingAtMost);
}

INSTANTIATE_TEST_SUITE_P(Songs, HostileSongRun, testing::ValuesIn(kSongs),
                         [](const auto& info) { return std::string(info.param.Name); });

// Songs that never reach the closing order on their own.
s3m::Module LoopsForever() { return SongWith({At(63, 1, 'B', 0)}); }

s3m::Module OnlyPatternDelays() {
  s3m::Module song = SongWith(EveryRow(At(0, 1, 'S', 0xEF)));
  song.InitialSpeed = 255;
  song.InitialTempo = 32;
  return song;
}

// One row of 13,000 notes: the tick handler alone runs for seconds.
s3m::Module OneEndlessRow() {
  s3m::Module song = SmallSong();
  std::vector<uint8_t> packed;
  for (int i = 0; i < 13000; ++i)
    packed.insert(packed.end(), {0x61, static_cast<uint8_t>(0x40 + i % 2), 0x01, 64});
  packed.push_back(0);
  song.Patterns[0].Packed = packed;
  return song;
}

struct StopCase {
  const char* Name;
  std::function<s3m::Module()> Song;
  std::vector<std::string> Args;
  int Status;
};

const StopCase kStops[] = {
    {"LoopingSongAtMaxSeconds", LoopsForever, {"--max-seconds", "4"}, 124},
    {"LoopingSongAtKey", LoopsForever, {"--key-at", "2", "--max-seconds", "60"}, 0},
    {"DelayedSongAtMaxSeconds", OnlyPatternDelays, {"--max-seconds", "4"}, 124},
    {"DelayedSongAtKey", OnlyPatternDelays, {"--key-at", "2", "--max-seconds", "60"}, 0},
    {"EndlessRowAtMaxSeconds", OneEndlessRow, {"--max-seconds", "3"}, 124},
};

class RecorderStop : public testing::TestWithParam<StopCase> {};

TEST_P(RecorderStop, EndsTheRunWhateverTheSongDoes) {
  TempDirectory folder;
  folder.Write("speed-up.s3m", s3m::Build(GetParam().Song()));
  folder.Write("quarrytn.dat", PictureFileBytes());
  WorkingFolder here(folder.Path());

  RecorderRun run = RunRecorder(GetParam().Args, Program{ZeroSystemGlobals, Main});

  EXPECT_EQ(run.Status, GetParam().Status) << run.Out << run.Err;
  EXPECT_EQ(run.Out.ends_with("Quarrytone a Brindlemoor Production 1995.\n\n"),
            GetParam().Status == 0)
      << run.Out;
}

INSTANTIATE_TEST_SUITE_P(Runs, RecorderStop, testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
