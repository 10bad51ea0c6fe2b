// Commands and their per-tick effects, watched tick by tick at speed 6: rows
// are decoded on interrupts 6, 12, 18 and so on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "player/command_set.h"
#include "player/commands.h"
#include "player/pitch.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
using s3m::Command;

constexpr uint8_t kChannel = 1;

s3m::Event Cmd(int row, char command, uint8_t info) {
  return {.Row = static_cast<uint8_t>(row),
          .Channel = kChannel,
          .Command = Command(command),
          .Info = info};
}

s3m::Event Volume(int row, uint8_t volume) {
  return {.Row = static_cast<uint8_t>(row), .Channel = kChannel, .Volume = volume};
}

s3m::Event NoteOn(int row, uint8_t note, std::optional<char> command = {}, uint8_t info = 0) {
  s3m::Event event{.Row = static_cast<uint8_t>(row),
                   .Channel = kChannel,
                   .Note = note,
                   .Instrument = 1,
                   .Info = info};
  if (command) event.Command = Command(*command);
  return event;
}

Song OneChannelSong(std::vector<s3m::Event> events, uint8_t speed = 6) {
  Song song;
  song.Speed = speed;
  song.Patterns.push_back(MarkedPattern(0, std::move(events)));
  song.Instruments.push_back({.Data = {128}, .Volume = 64});
  return song;
}

// `value` after each of the interrupts first..last, counted from 1.
std::vector<int> Watch(Song& song, int first, int last, const std::function<int()>& value) {
  std::vector<int> values;
  RunCode(MachineConfig{}, [&] {
    StartSong(song);
    for (int tick = 1; tick <= last; ++tick) {
      Tick();
      if (tick >= first) values.push_back(value());
    }
  });
  return values;
}

int Level() { return ChannelState.VolumeLevel[kChannel]; }
int Offset() { return ChannelState.PitchOffset[kChannel]; }

TEST(VolumeSlideTest, LevelsOverTheRowOfTheSlide) {
  struct {
    const char* Name;
    std::vector<s3m::Event> Events;  // row 0 sets the level, row 1 holds the command
    std::vector<int> Levels;         // after interrupts 12 to 18
  } const cases[] = {
      {"D04 from 40", {Volume(0, 40), Cmd(1, 'D', 0x04)}, {40, 36, 32, 28, 24, 20, 16}},
      {"D40 from 62 stops at 64", {Volume(0, 62), Cmd(1, 'D', 0x40)}, {62, 64, 64, 64, 64, 64, 64}},
      {"D0F from 40 stops at 0", {Volume(0, 40), Cmd(1, 'D', 0x0F)}, {40, 25, 10, 0, 0, 0, 0}},
      {"DF0 up by 15", {Volume(0, 10), Cmd(1, 'D', 0xF0)}, {10, 25, 40, 55, 64, 64, 64}},
      {"D35: the low digit wins", {Volume(0, 40), Cmd(1, 'D', 0x35)}, {40, 35, 30, 25, 20, 15, 10}},
      // J47 stored 47h, whose bit 40h reads as an upward slide by 7.
      {"D00 after J47",
       {Volume(0, 40), Cmd(0, 'J', 0x47), Cmd(1, 'D', 0x00)},
       {40, 47, 54, 61, 64, 64, 64}},
      {"D8F fine up at 60", {Volume(0, 60), Cmd(1, 'D', 0x8F)}, std::vector<int>(7, 64)},
      {"DF8 fine down at 60", {Volume(0, 60), Cmd(1, 'D', 0xF8)}, std::vector<int>(7, 52)},
      {"DF8 fine down at 3", {Volume(0, 3), Cmd(1, 'D', 0xF8)}, std::vector<int>(7, 0)},
      // Row 0 slides by 3 (40 to 22); KF2 takes 2 at once, then slides by the stored 3.
      {"KF2 after D03",
       {Volume(0, 40), Cmd(0, 'D', 0x03), Cmd(1, 'K', 0xF2)},
       {20, 17, 14, 11, 8, 5, 2}},
      {"L00 after D02",
       {Volume(0, 40), Cmd(0, 'D', 0x02), Cmd(1, 'L', 0x00)},
       {28, 26, 24, 22, 20, 18, 16}},
      // The fine step counts from the level before, not the instrument's 64.
      {"a note with D4F", {Volume(0, 40), NoteOn(1, 0x40, 'D', 0x4F)}, std::vector<int>(7, 44)},
  };
  for (const auto& c : cases) {
    Song song = OneChannelSong(c.Events);
    EXPECT_EQ(Watch(song, 12, 18, Level), c.Levels) << c.Name;
  }
}

TEST(PitchSlideTest, OffsetOverTwoRows) {
  struct {
    const char* Name;
    std::vector<s3m::Event> Events;  // a note in row 0, commands in rows 1 and 2
    std::vector<int> Offsets;        // after interrupts 12, 17 and 24
  } const cases[] = {
      {"E10 then nothing: 4 x info a tick", {NoteOn(0, 0x40), Cmd(1, 'E', 0x10)}, {0, 320, 384}},
      {"F10: 2 x info a tick", {NoteOn(0, 0x40), Cmd(1, 'F', 0x10)}, {0, -160, -192}},
      {"E00 goes on with the stored step",
       {NoteOn(0, 0x40), Cmd(1, 'E', 0x10), Cmd(2, 'E', 0x00)},
       {0, 320, 768}},
      {"EF3 adds 6 at once", {NoteOn(0, 0x40), Cmd(1, 'E', 0xF3)}, {6, 6, 6}},
      {"FF3 subtracts 6 at once", {NoteOn(0, 0x40), Cmd(1, 'F', 0xF3)}, {-6, -6, -6}},
      {"E80 stores 0 and slides nothing", {NoteOn(0, 0x40), Cmd(1, 'E', 0x80)}, {0, 0, 0}},
      {"a new note clears the offset",
       {NoteOn(0, 0x40), Cmd(1, 'E', 0x10), NoteOn(2, 0x40)},
       {0, 320, 0}},
      {"a note with EF3 keeps what earlier slides left",
       {NoteOn(0, 0x40), Cmd(1, 'E', 0x10), NoteOn(2, 0x40, 'E', 0xF3)},
       {0, 320, 390}},
  };
  for (const auto& c : cases) {
    Song song = OneChannelSong(c.Events);
    const std::vector<int> offsets = Watch(song, 12, 24, Offset);
    EXPECT_EQ((std::vector<int>{offsets[0], offsets[5], offsets[12]}), c.Offsets) << c.Name;
  }
}

// The frequency writes of each interrupt, as "v1 freq N" lines.
std::vector<std::vector<std::string>> FrequencyWrites(Song& song, int first, int last) {
  std::vector<std::vector<std::string>> per_tick;
  RecordingHooks hooks;
  RunCode(
      MachineConfig{},
      [&] {
        StartSong(song);
        for (int tick = 1; tick <= last; ++tick) {
          const size_t from = hooks.Accesses.size();
          Tick();
          if (tick < first) continue;
          std::vector<std::string> writes;
          for (const std::string& call : CardCalls(hooks.Accesses, from)) {
            if (call.find(" freq ") != std::string::npos) writes.push_back(call);
          }
          per_tick.push_back(writes);
        }
      },
      &hooks);
  return per_tick;
}

std::string Freq(int channel, uint8_t note) {
  return "v" + std::to_string(channel) + " freq " +
         std::to_string(*FrequencyControl(note, 8363, 0, 44100));
}

TEST(ArpeggioTest, OneChannelStepsNotePlusXPlusYThenThePlainNote) {
  Song song = OneChannelSong({NoteOn(0, 0x40), Cmd(1, 'J', 0x47)});
  const auto writes = FrequencyWrites(song, 13, 18);
  const std::vector<std::vector<std::string>> expected = {
      {Freq(1, 0x44)},
      {Freq(1, 0x47)},
      {Freq(1, 0x40)},
      {Freq(1, 0x44)},
      {Freq(1, 0x47)},
      // The sixth tick, then the row tick's return to the plain note.
      {Freq(1, 0x40), Freq(1, 0x40)}};
  EXPECT_EQ(writes, expected);
}

TEST(ArpeggioTest, TwoChannelsShareOnePhaseCounter) {
  Song song = OneChannelSong({NoteOn(0, 0x40), Cmd(1, 'J', 0x47)});
  song.Patterns[0] =
      MarkedPattern(0, {NoteOn(0, 0x40),
                        Cmd(1, 'J', 0x47),
                        {.Row = 0, .Channel = 2, .Note = 0x50, .Instrument = 1},
                        {.Row = 1, .Channel = 2, .Command = Command('J'), .Info = 0x37}});
  const auto writes = FrequencyWrites(song, 13, 15);
  // Channel 1 takes phases 1, 0, 2; channel 2 the one after each.
  const std::vector<std::vector<std::string>> expected = {{Freq(1, 0x44), Freq(2, 0x57)},
                                                          {Freq(1, 0x40), Freq(2, 0x53)},
                                                          {Freq(1, 0x47), Freq(2, 0x50)}};
  EXPECT_EQ(writes, expected);
}

// The first interrupt from `first` to `last` on which the card line "v1 <what>"
// appears, or -1.
int TickOf(Song& song, const std::string& what, int first, int last) {
  int found = -1;
  RecordingHooks hooks;
  RunCode(
      MachineConfig{},
      [&] {
        StartSong(song);
        for (int tick = 1; tick <= last && found < 0; ++tick) {
          const size_t from = hooks.Accesses.size();
          Tick();
          if (tick < first) continue;
          for (const std::string& call : CardCalls(hooks.Accesses, from)) {
            if (call == "v1 " + what) found = tick;
          }
        }
      },
      &hooks);
  return found;
}

TEST(NoteCutTest, CutsWhenTheCountReachesTheDigit) {
  struct {
    uint8_t Info, Speed;
    int Tick;
  } const cases[] = {{0xC3, 6, 15},
                     {0xC6, 6, 18},  // the sixth: before row 2 is decoded
                     {0xC7, 6, -1},
                     {0xC0, 6, -1},    // never within the row
                     {0xC0, 16, 48}};  // the sixteenth tick
  for (const auto& c : cases) {
    Song song = OneChannelSong({NoteOn(0, 0x40), Cmd(1, 'S', c.Info)}, c.Speed);
    EXPECT_EQ(TickOf(song, "stop", c.Speed + 1, 3 * c.Speed), c.Tick)
        << std::hex << "S" << int{c.Info};
  }
}

TEST(NoteDelayTest, StartsTheNoteOnTheDelayedTickOrDropsIt) {
  struct {
    uint8_t Info;
    int Tick;
  } const cases[] = {{0xD3, 9}, {0xD5, 11}, {0xD6, -1}, {0xD0, -1}, {0xD9, -1}};
  for (const auto& c : cases) {
    Song song = OneChannelSong({NoteOn(0, 0x40, 'S', c.Info)});
    EXPECT_EQ(TickOf(song, "start 4096 mode 0", 1, 18), c.Tick) << std::hex << "S" << int{c.Info};
  }
}

TEST(NoteDelayTest, DelayedNoteKeepsItsVolumeAndADroppedOneItsInstrument) {
  int level = -1, instrument = -1;
  Song song = OneChannelSong({{.Row = 0,
                               .Channel = kChannel,
                               .Note = 0x40,
                               .Instrument = 1,
                               .Volume = 20,
                               .Command = Command('S'),
                               .Info = 0xD3},
                              {.Row = 1,
                               .Channel = 2,
                               .Note = 0x40,
                               .Instrument = 1,
                               .Command = Command('S'),
                               .Info = 0xD6}});
  RunCode(MachineConfig{}, [&] {
    StartSong(song);
    for (int tick = 1; tick <= 12; ++tick) Tick();
    level = ChannelState.VolumeLevel[kChannel];
    instrument = ChannelState.Instrument[2];
  });
  EXPECT_EQ(level, 20);
  EXPECT_EQ(instrument, 1);
}

// An effect keeps running through the repeats of a pattern delay: D02 on row 1
// with SE1 on another channel slides on every tick of the doubled row.
TEST(PatternDelayTest, EffectsRunOnThroughTheRepeats) {
  Song song = OneChannelSong({Volume(0, 40),
                              Cmd(1, 'D', 0x02),
                              {.Row = 1, .Channel = 2, .Command = Command('S'), .Info = 0xE1}});
  std::vector<int> expected;
  for (int level = 40; level >= 16; level -= 2) expected.push_back(level);
  EXPECT_EQ(Watch(song, 12, 24, Level), expected);
}

// The delayed note starts with the sample offset the row's last event left,
// not its own: row 2 ends with the mark O02, so it starts 512 bytes in.
TEST(NoteDelayTest, DelayedNoteTakesTheLastEventsSampleOffset) {
  Song song = OneChannelSong({NoteOn(2, 0x40, 'S', 0xD2)});
  song.Instruments[0].Data.assign(1024, 128);
  EXPECT_EQ(TickOf(song, "start 4608 mode 0", 1, 24), 20);
  EXPECT_EQ(TickOf(song, "start 4096 mode 0", 1, 24), -1);
}

// The effect pass and the clearing at a row tick cover channels 0 to
// ChannelCount - 1 only: an effect left on channel 4 of a 4-channel song
// neither runs nor ends.
TEST(EffectPassTest, StopsAtTheChannelCount) {
  for (const uint8_t channel : {3, 4}) {
    SCOPED_TRACE(int{channel});
    Song song = OneChannelSong({});
    std::vector<int> levels;
    int code_after_row = -1;
    RunCode(MachineConfig{}, [&] {
      StartSong(song);
      ChannelState.VolumeLevel[channel] = 40;
      ChannelState.EffectCode[channel] = kEffectVolumeSlide;
      ChannelState.EffectParam[channel] = 0x04;
      for (int tick = 1; tick <= 5; ++tick) {
        Tick();
        levels.push_back(ChannelState.VolumeLevel[channel]);
      }
      Tick();  // the row tick
      code_after_row = ChannelState.EffectCode[channel];
    });
    const bool covered = channel < 4;
    const std::vector<int> expected =
        covered ? std::vector<int>{36, 32, 28, 24, 20} : std::vector<int>(5, 40);
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(code_after_row, covered ? kEffectNone : kEffectVolumeSlide);
  }
}

// The player's position, channel state and event volume, byte for byte.
std::vector<uint8_t> PlayerStateBytes() {
  std::vector<uint8_t> bytes(sizeof PlayerPosition + sizeof ChannelState + 1);
  std::memcpy(bytes.data(), const_cast<const PlayerPositionRecord*>(&PlayerPosition),
              sizeof PlayerPosition);
  std::memcpy(bytes.data() + sizeof PlayerPosition, &ChannelState, sizeof ChannelState);
  bytes.back() = EventVolume;
  return bytes;
}

// The list the song tool checks scores against (PlayerKnowsCommand) and the
// commands the player acts on are the same: each of the 26 letters is applied
// to a freshly set-up song, and only the known ones change the player's state
// or touch a port. S is tried as SC1, a note cut, since S1x does nothing.
TEST(CommandSetTest, ThePlayerActsOnExactlyTheCommandsItKnows) {
  for (uint8_t command = 1; command <= 26; ++command) {
    SCOPED_TRACE(std::string(1, CommandLetter(command)));
    Song song = OneChannelSong({});
    bool changed = false;
    RecordingHooks hooks;
    RunCode(
        MachineConfig{},
        [&] {
          StartSong(song);
          const std::vector<uint8_t> before = PlayerStateBytes();
          const size_t accesses = hooks.Accesses.size();
          uint8_t note = 0x40;
          ApplyCommand(kChannel, command, command == kSpecial ? 0xC1 : 0x12, note);
          changed =
              PlayerStateBytes() != before || note != 0x40 || hooks.Accesses.size() != accesses;
        },
        &hooks);
    EXPECT_EQ(changed, PlayerKnowsCommand(command));
  }
}

}  // namespace
