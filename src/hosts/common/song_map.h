// Where a run is in the song at every moment, found ahead of time by running
// the machine flat out without output: the times at which the player's
// position changes, and where the run ends. The machine is deterministic, so
// a run with the same files and keys passes the same positions at the same
// times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

struct SongPosition {
  uint8_t Order = 0;
  uint8_t Row = 0;
  bool operator==(const SongPosition&) const = default;
};

// Reads the system's player position; the system's globals are the program's.
using PositionReader = std::function<SongPosition()>;

struct KeyPress {
  Time At;
  uint16_t Code;
};

struct SongMap {
  struct Change {
    Time At;  // the first pace point at which the position reads so
    SongPosition Position;
  };
  std::vector<Change> Changes;  // in time order
  Time End = 0;                 // where the run ended, or the limit
  bool Ends = false;            // the program ended before the limit
  int ExitCode = 0;

  // The first time the position is at `order`, `row` or a later row of that
  // order; none when the run never gets there.
  std::optional<Time> TimeOf(SongPosition position) const;
  // The first time an order at or after `order` is reached.
  std::optional<Time> TimeOfOrder(uint8_t order) const;
  SongPosition PositionAt(Time t) const;
};

// How far ahead the page walks a song for its length: past
// this it loops.
constexpr Time kLongestSongWalk = 15 * 60 * kSecond;

// Runs `program` on a machine of `config` (its StopAt is the limit) with
// `keys` pressed, and maps it. Nothing is drawn, traced or heard.
SongMap WalkSong(const MachineConfig& config, const Program& program, const PositionReader& read,
                 const std::vector<KeyPress>& keys);

// The bytes of a show's module and pictures in one number (64-bit FNV-1a), so
// that a map made ahead of time is taken only for the files it was made from.
// Nothing when either file cannot be read.
std::optional<uint64_t> ShowFingerprint(const std::filesystem::path& module,
                                        const std::filesystem::path& pictures);

// "42" or "42:16": an order position and a row (0 when left out). Returns
// empty, or what is wrong with the text.
std::string ParseSongPosition(std::string_view text, SongPosition& position);

// "order 42, row 16"
std::string PositionText(SongPosition position);

// "1:23.4" for a machine time: minutes, seconds and tenths ("1:23" without).
std::string ClockText(Time t, bool tenths = true);
