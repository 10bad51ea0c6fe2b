// The tracker notation of one cell and of row lists, as the score writes them.
//
//   C-4 kick v48 D04    note, instrument, volume (decimal), command (letter, two hex digits)
//   ^^^                 note off
//   T8C                 a command alone
//
//   rows: 6    0-31/4    0,3,6,8    4-7
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/score.h"

namespace song {

// Looks an instrument up by name; nullopt when there is none.
using InstrumentLookup = std::function<std::optional<int>(std::string_view)>;

// Parses the tokens of one cell. Throws std::invalid_argument with the reason.
Cell ParseCell(const std::vector<std::string_view>& tokens, const InstrumentLookup& instruments);

// A pitch as written ("C-4", "F#2") in semitones from C-0, or nullopt.
std::optional<int> ParsePitch(std::string_view token);

// The pitch written back ("C#4").
std::string PitchName(int pitch);

// Parses a row list within 0..rows-1. Throws std::invalid_argument.
std::vector<int> ParseRows(std::string_view list, int rows);

// A whole decimal number, or nullopt.
std::optional<int> ParseNumber(std::string_view token);

}  // namespace song
