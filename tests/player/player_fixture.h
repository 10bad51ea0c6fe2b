// Helpers for the player's tests: song data set straight into SongData and the
// tick handler driven by hand; fixtures/card_calls.h reads the card's register
// writes back as the card operations that made them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "card/card.h"
#include "fixtures/card_calls.h"
#include "fixtures/machine_harness.h"
#include "fixtures/timer_chain.h"
#include "module/song_data.h"
#include "player/player.h"
#include "s3m_writer.h"

namespace player_test {

// Where the machine puts its card unless told otherwise.
inline const uint16_t kCardBase = MachineConfig{}.CardBase;

// Every row of pattern p ends with an O command on channel 0 whose info is
// p * 64 + row, so SampleOffset after a row tick tells which stored row was
// decoded. Patterns 0 to 3 keep the marks distinct.
inline uint8_t Mark(int pattern, int row) { return static_cast<uint8_t>(pattern * 64 + row); }

inline std::vector<int> Marks(int pattern, int first_row, int last_row) {
  std::vector<int> marks;
  for (int row = first_row; row <= last_row; ++row) marks.push_back(Mark(pattern, row));
  return marks;
}

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Packs a pattern of 64 rows from its events, each row closed by its mark.
inline std::vector<uint8_t> MarkedPattern(int pattern, std::vector<s3m::Event> events) {
  for (int row = 0; row < 64; ++row) {
    events.push_back({.Row = static_cast<uint8_t>(row),
                      .Channel = 0,
                      .Command = s3m::Command('O'),
                      .Info = Mark(pattern, row)});
  }
  return s3m::PackEvents(events);
}

// A song as the player sees it, installed into SongData inside a run.
struct Song {
  uint8_t Speed = 6;
  uint8_t Tempo = 125;
  uint8_t Channels = 4;
  std::optional<std::array<uint8_t, 32>> ChannelSettings;  // default: Channels in use
  std::vector<uint8_t> Orders = {0, 0xFF};
  std::vector<std::vector<uint8_t>> Patterns;  // pattern p at index p
  std::vector<s3m::Instrument> Instruments;    // header fields only; no sample data is used

  void Install() {
    SongData.InitialSpeed = Speed;
    SongData.InitialTempo = Tempo;
    SongData.ChannelCount = Channels;
    const auto settings = ChannelSettings.value_or(s3m::StandardChannelSettings(Channels));
    for (int c = 0; c < 32; ++c) SongData.ChannelSettings[c] = settings[c];
    SongData.ActiveVoices = Channels < 14 ? 14 : Channels;
    for (size_t i = 0; i < Orders.size(); ++i) SongData.OrderList[i] = Orders[i];
    for (size_t p = 0; p < Patterns.size(); ++p) {
      SongData.PatternBlocks[p] =
          MakeBlock(Patterns[p].data(), static_cast<uint32_t>(Patterns[p].size()));
    }
    for (size_t i = 0; i < Instruments.size(); ++i) {
      InstrumentRecord& record = SongData.Instruments[i + 1];
      const s3m::Instrument& from = Instruments[i];
      record.Type = from.Type;
      record.Length = static_cast<int32_t>(from.Length.value_or(from.Data.size()));
      record.LoopBegin = static_cast<int32_t>(from.LoopBegin);
      record.LoopEnd = static_cast<int32_t>(from.LoopEnd);
      record.Volume = from.Volume;
      record.Flags = from.Loop ? 1 : 0;
      record.C2Speed = static_cast<int32_t>(from.C2Speed);
      record.CardAddress = static_cast<int32_t>((i + 1) * 0x1000);  // instrument n at n * 4096
    }
  }
};

// Inside a run: the card found and reset, and the song in SongData.
inline void PrepareSong(Song& song) {
  DetectCard();
  ResetCard();
  song.Install();
}

// Inside a run: interrupts off (the tests call the handler themselves), a
// counter behind the vector the player chains to, the song prepared, the
// channels set up and the timer installed, so that the next TimerTick is the
// first interrupt of the song.
inline void StartSong(Song& song) {
  DisableInterrupts();
  InstallCountingChain();
  PrepareSong(song);
  SetupChannels();
  InstallTimer();
}

// One interrupt; true when it was a row tick.
inline bool Tick() {
  const int before = ChainCalls();
  TimerTick();
  return ChainCalls() != before;
}

struct RowSeen {
  int Tick;   // interrupts since StartSong, counting from 1
  int Order;  // OrderPosition when the row was decoded
  int Mark;   // which stored row was decoded (see Mark)
  int RowAfter;
};

// Runs interrupts until `rows` rows have been decoded (or a safety limit).
inline std::vector<RowSeen> PlayRows(int rows, int tick_limit = 100000) {
  std::vector<RowSeen> seen;
  for (int tick = 1; tick <= tick_limit && static_cast<int>(seen.size()) < rows; ++tick) {
    const int order = PlayerPosition.OrderPosition;
    if (Tick()) seen.push_back({tick, order, PlayerPosition.SampleOffset, PlayerPosition.Row});
  }
  return seen;
}

inline std::vector<int> MarksOf(const std::vector<RowSeen>& seen) {
  std::vector<int> marks;
  for (const RowSeen& row : seen) marks.push_back(row.Mark);
  return marks;
}

inline std::vector<int> TicksOf(const std::vector<RowSeen>& seen) {
  std::vector<int> ticks;
  for (const RowSeen& row : seen) ticks.push_back(row.Tick);
  return ticks;
}

}  // namespace player_test
