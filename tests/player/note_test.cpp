// Notes onto the card: TriggerNote's card work, the channel set-up, and how a
// decoded event's note, instrument and volume reach them.
#include <gtest/gtest.h>

#include <functional>

#include "player_fixture.h"

namespace {

using namespace player_test;
using s3m::Command;

using Calls = std::vector<std::string>;

// Instruments are numbered from 1 once installed, and number n gets card address n * 4096. So 1 is
// a one-shot sample at 4096 with default level 48, 2 loops at 8192 with level 20 and twice the
// reference speed, and 3 has a type that the player does not sound.
Song SongWithInstruments() {
  Song song;
  song.Patterns.push_back(MarkedPattern(0, {}));
  song.Instruments.push_back({.Data = {128}, .Volume = 48});
  song.Instruments.push_back({.Data = {128},
                              .Loop = true,
                              .LoopBegin = 0,
                              .LoopEnd = 1,
                              .Volume = 20,
                              .C2Speed = 2 * 8363});
  song.Instruments.push_back({.Type = 2, .Data = {128}});
  return song;
}

// The card calls made by `body`, run after the channels are set up and the
// timer installed (interrupts off).
Calls CardWork(Song& song, const std::function<void()>& body) {
  // The hooks stay alive for the whole run, since the port accesses they record are both indexed
  // and decoded inside it.
  RecordingHooks hooks;
  Calls calls;
  RunCode(
      MachineConfig{},
      [&] {
        StartSong(song);
        // StartSong already writes to the card through SetupChannels. Taking the position here
        // keeps those writes out of the result, so a body that does nothing yields an empty list.
        const size_t from = hooks.Accesses.size();
        body();
        calls = CardCalls(hooks.Accesses, from);
      },
      &hooks);
  return calls;
}

// Ramp bounds are hex volume values with the lower one first, whatever the direction: 04 is
// silence, D1 level 32, D8 level 48 and DF level 64. A new note ramps down at the fast rate 3F,
// waits, and stops the voice before retuning it, then fades in at the slower 1F.
TEST(TriggerNoteTest, NoteStartRampsDownStopsTunesStartsAndFadesIn) {
  Song song = SongWithInstruments();
  uint8_t note = 0;
  const Calls calls = CardWork(song, [&] {
    // TriggerNote takes no instrument argument; it reads the channel's current one, so a test has
    // to set it first.
    ChannelState.Instrument[0] = 1;
    // Raises the silent voice to level 48, so that the note after it has a sounding voice to ramp
    // down from D8.
    TriggerNote(0, kNoNote, 48);
    TriggerNote(0, 0x40, 32);
    note = ChannelState.Note[0];
  });
  EXPECT_EQ(calls, (Calls{"v0 ramp 04..D8 up 3F",  // the volume-only path first: 0 to 48
                          "v0 ramp 04..D8 down 3F", "v0 wait", "v0 stop", "v0 freq 206",
                          "v0 start 4096 mode 0", "v0 ramp 04..D1 up 1F"}));
  EXPECT_EQ(note, 0x40);
}

// The volume 50 passed with the cut has no effect, and the channel keeps its note and instrument.
// The first note begins on a silent voice, so its opening ramp has equal bounds, 04..04, but is
// still issued and waited for.
TEST(TriggerNoteTest, CutRampsToZeroAndStopsOnly) {
  Song song = SongWithInstruments();
  uint8_t note = 0, instrument = 0;
  const Calls calls = CardWork(song, [&] {
    ChannelState.Instrument[0] = 2;
    TriggerNote(0, 0x40, 32);
    TriggerNote(0, kNoteCut, 50);
    note = ChannelState.Note[0];
    instrument = ChannelState.Instrument[0];
  });
  // A looping sample at 8192, twice the reference speed.
  EXPECT_EQ(calls, (Calls{"v0 ramp 04..04 up 3F", "v0 wait", "v0 stop", "v0 freq 412",
                          "v0 start 8192 mode 8", "v0 ramp 04..D1 up 1F", "v0 ramp 04..D1 down 3F",
                          "v0 wait", "v0 stop"}));
  EXPECT_EQ(note, 0x40);
  EXPECT_EQ(instrument, 2);
}

// Each case runs on a freshly prepared card with voice 0 silent, which is why the expected ramps
// start from 04. An unusable instrument suppresses the volume change as well as the note.
TEST(TriggerNoteTest, PathsThatTouchLittleOrNothing) {
  struct {
    const char* Name;
    uint8_t Instrument, Note, Volume;
    Calls Expected;
  } const cases[] = {
      {"volume only, at the fast rate", 1, kNoNote, 32, {"v0 ramp 04..D1 up 3F"}},
      {"neither note nor volume", 1, kNoNote, kNoVolume, {}},
      {"no instrument: not even the volume", 0, 0x40, 32, {}},
      {"not a sampled instrument", 3, 0x40, 32, {}},
      {"instrument above 99", 150, 0x40, 32, {}},
      // Volumes past the table play at full level.
      {"volume 65 plays at 64", 1, kNoNote, 65, {"v0 ramp 04..DF up 3F"}},
      {"volume FFh with a note plays at 64",
       1,
       0x40,
       kNoVolume,
       {"v0 ramp 04..04 up 3F", "v0 wait", "v0 stop", "v0 freq 206", "v0 start 4096 mode 0",
        "v0 ramp 04..DF up 1F"}},
  };
  for (const auto& c : cases) {
    Song song = SongWithInstruments();
    const Calls calls = CardWork(song, [&] {
      ChannelState.Instrument[0] = c.Instrument;
      TriggerNote(0, c.Note, c.Volume);
    });
    EXPECT_EQ(calls, c.Expected) << c.Name;
  }
}

// An offset of 100 left on the channel lowers the frequency word from 206 to 194, but it survives
// the note when the event's own effect is the fine pitch slide. With the other two codes the note
// plays at its plain pitch.
TEST(TriggerNoteTest, FinePitchSlideOfTheSameEventKeepsTheOffset) {
  for (const uint8_t code : {kEffectFinePitch, kEffectPitchDown, kEffectNone}) {
    Song song = SongWithInstruments();
    const Calls calls = CardWork(song, [&] {
      ChannelState.Instrument[0] = 1;
      ChannelState.PitchOffset[0] = 100;
      ChannelState.EffectCode[0] = code;
      TriggerNote(0, 0x40, 32);
    });
    // The frequency is the fourth call, after ramp, wait and stop. Checking the size first keeps
    // the index below within bounds.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[3], code == kEffectFinePitch ? "v0 freq 194" : "v0 freq 206") << int{code};
  }
}

// Setting 0 gives pan 1, while 9 and 130 both give pan 14. Channel 2 is in use but keeps 255, so
// no pan is written for it.
TEST(SetupChannelsTest, PansFromTheChannelSettings) {
  Song song = SongWithInstruments();
  Calls calls;
  RecordingHooks hooks;
  song.ChannelSettings = std::array<uint8_t, 32>{};
  song.ChannelSettings->fill(255);
  (*song.ChannelSettings)[0] = 0;
  (*song.ChannelSettings)[1] = 9;
  (*song.ChannelSettings)[3] = 130;
  RunCode(
      MachineConfig{},
      [&] {
        // StartSong would call SetupChannels itself before the position could be taken, so the
        // song is only prepared here and the set-up is called separately.
        PrepareSong(song);
        const size_t from = hooks.Accesses.size();
        SetupChannels();
        calls = CardCalls(hooks.Accesses, from);
      },
      &hooks);
  Calls pans;
  for (const std::string& call : calls) {
    if (call.find(" pan ") != std::string::npos) pans.push_back(call);
  }
  EXPECT_EQ(pans, (Calls{"v0 pan 1", "v1 pan 14", "v3 pan 14"}));
}

// At least 14 voices are set up, even for 3 channels. The rate is 617400 divided by the voices
// with the fraction dropped: 617400 / 16 = 38587.5 gives 38587. The register value is C0h plus the
// voices, so 16 gives D0h.
TEST(SetupChannelsTest, RateVoicesAndSilenceFromTheChannelCount) {
  struct {
    uint8_t Channels;
    int Rate;
    std::string Register;
    int Voices;
  } const cases[] = {
      {3, 44100, "CE", 14}, {14, 44100, "CE", 14}, {15, 41160, "CF", 15}, {16, 38587, "D0", 16}};
  for (const auto& c : cases) {
    Song song = SongWithInstruments();
    song.Channels = c.Channels;
    Calls calls;
    int rate = 0;
    bool cleared = true;
    RecordingHooks hooks;
    RunCode(
        MachineConfig{},
        [&] {
          PrepareSong(song);
          const size_t from = hooks.Accesses.size();
          // A nonzero filler makes the clearing visible: entries of voices that are set up must
          // become 0, and those beyond them must keep a nonzero value.
          for (int v = 0; v < kChannels; ++v) {
            ChannelState.Instrument[v] = ChannelState.EffectCode[v] = ChannelState.EffectParam[v] =
                9;
          }
          SetupChannels();
          rate = PlaybackRate;
          for (int v = 0; v < kChannels; ++v) {
            const bool set_up = v < c.Voices;
            cleared &= (ChannelState.Instrument[v] == 0) == set_up;
            cleared &= (ChannelState.EffectCode[v] == 0) == set_up;
            cleared &= (ChannelState.EffectParam[v] == 0) == set_up;
          }
          calls = CardCalls(hooks.Accesses, from);
        },
        &hooks);
    Calls expected = {"voices " + c.Register};
    // Voices are handled one at a time, in the order ramp, wait, pan. With the standard settings
    // even channels go to pan 1 and odd ones to 14.
    for (int v = 0; v < c.Voices; ++v) {
      expected.push_back("v" + std::to_string(v) + " ramp 04..04 up 1F");
      expected.push_back("v" + std::to_string(v) + " wait");
      expected.push_back("v" + std::to_string(v) + " pan " + (v % 2 ? "14" : "1"));
    }
    // Pans go only to voices whose channel is in use.
    std::erase_if(expected, [&](const std::string& call) {
      // The number is parsed from just after the "v" up to the space. The pan test must come
      // first: "voices CE" also starts with "v", and std::stoi would throw on what follows. With 3
      // channels, voices 3 to 13 lose their pan but keep ramp and wait.
      return call.find(" pan ") != std::string::npos && std::stoi(call.substr(1)) >= c.Channels;
    });
    EXPECT_EQ(rate, c.Rate) << int{c.Channels};
    EXPECT_EQ(calls, expected) << int{c.Channels};
    EXPECT_TRUE(cleared) << int{c.Channels};
  }
}

// The program ends inside SetupChannels, so the exit code of the run is the result to check.
// Install puts the 17 into both the channel count and the active voices.
TEST(SetupChannelsTest, SeventeenChannelsEndTheProgramWithCode7) {
  Song song = SongWithInstruments();
  song.Channels = 17;
  const RunOutcome outcome = RunCode(MachineConfig{}, [&] {
    song.Install();
    SetupChannels();
  });
  EXPECT_EQ(outcome.ExitCode, 7);
}

// Decoded events: what the instrument and volume columns hand to the note.
TEST(EventDecodeTest, InstrumentAndVolumeColumns) {
  // Levels carry over from row 0, so a change in row 1 ramps from D8: down to C6 for level 20, or
  // to D0 for level 30. Two events for one channel in the same row are both carried out, in order.
  struct {
    const char* Name;
    std::vector<s3m::Event> Events;  // in row 1, after row 0 gave instrument 1 (level 48)
    Calls Expected;
  } const cases[] = {
      {"instrument 0 keeps the channel's, at its default volume",
       {{.Row = 1, .Channel = 1, .Note = 0x40, .Instrument = 0}},
       {"v1 ramp 04..D8 down 3F", "v1 wait", "v1 stop", "v1 freq 206", "v1 start 4096 mode 0",
        "v1 ramp 04..D8 up 1F"}},
      {"instrument without a note: its default volume only",
       {{.Row = 1, .Channel = 1, .Note = kNoNote, .Instrument = 2}},
       {"v1 ramp C6..D8 down 3F"}},
      {"volume 0 is a real volume",
       {{.Row = 1, .Channel = 1, .Volume = 30}, {.Row = 1, .Channel = 1, .Volume = 0}},
       {"v1 ramp D0..D8 down 3F", "v1 ramp 04..D0 down 3F"}},
      {"Z1F and Z00 set pans 15 and 0",
       {{.Row = 1, .Channel = 1, .Command = Command('Z'), .Info = 0x1F},
        {.Row = 1, .Channel = 2, .Command = Command('Z'), .Info = 0x00}},
       {"v1 pan 15", "v2 pan 0"}},
      {"O02 starts the sample 512 bytes in",
       {{.Row = 1,
         .Channel = 1,
         .Note = 0x40,
         .Instrument = 0,
         .Command = Command('O'),
         .Info = 2}},
       {"v1 ramp 04..D8 down 3F", "v1 wait", "v1 stop", "v1 freq 206", "v1 start 4608 mode 0",
        "v1 ramp 04..D8 up 1F"}},
      // Channels 16 to 31 have no voice: their events are passed over.
      {"channel 20 is passed over",
       {{.Row = 1,
         .Channel = 20,
         .Note = 0x40,
         .Instrument = 1,
         .Volume = 10,
         .Command = Command('Z'),
         .Info = 3}},
       {}},
      {"instrument 150 plays nothing",
       {{.Row = 1, .Channel = 1, .Note = 0x40, .Instrument = 150}},
       {}},
  };
  for (const auto& c : cases) {
    Song song = SongWithInstruments();
    song.Instruments[0].Length = 1024;  // room for the sample offset
    // Without a note, this event selects instrument 1 for channel 1 and raises voice 1 to its
    // default level 48. That is the state in which row 1 finds the channel.
    std::vector<s3m::Event> events = {{.Row = 0, .Channel = 1, .Instrument = 1}};
    events.insert(events.end(), c.Events.begin(), c.Events.end());
    song.Patterns[0] = MarkedPattern(0, events);
    const Calls calls = CardWork(song, [] {
      // At the default speed of 6 the rows fall on ticks 6 and 12, so exactly rows 0 and 1 are
      // decoded.
      for (int tick = 0; tick < 12; ++tick) Tick();
    });
    // The leading ramp comes from row 0 and appears in every case, so an empty Expected means that
    // row 1 made no card call.
    EXPECT_EQ(calls, (Calls{"v1 ramp 04..D8 up 3F"}) + c.Expected) << c.Name;
  }
}

}  // namespace
