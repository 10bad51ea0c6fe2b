// Walks a module the way the player moves through it (rows, speed, tempo,
// jumps, breaks, loops and pattern delays) to tell when each order position
// is reached and when the show's closing position comes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "song/module_view.h"

namespace song {

struct SongTiming {
  // Seconds from the player's start until order `end_order` holds with row
  // `end_row` or later; nullopt when the song never gets there.
  std::optional<double> EndAt;
  // The first time each order position held.
  std::array<std::optional<double>, 256> OrderReachedAt{};
  // The tempo once the first row played at each order position is decoded.
  std::array<std::optional<uint8_t>, 256> OrderTempo{};
  // Every Txx played before the end, with its time.
  std::vector<std::pair<double, uint8_t>> Tempos;
  uint32_t RowsPlayed = 0;
};

SongTiming WalkSong(const ModuleView& view, int end_order = 63, int end_row = 12);

// The seconds between two timer interrupts at this tempo.
double TickSeconds(uint8_t tempo);

}  // namespace song
