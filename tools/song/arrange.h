// Turns a score into a module: lays the tracks out on the patterns' grids,
// adds each order position's own events, ends short patterns with a break,
// maps every written pitch to the note byte its instrument plays it with, and
// makes one module pattern for every different grid.
#pragma once

#include <vector>

#include "s3m/s3m_writer.h"
#include "song/score.h"
#include "song/synth/recipes.h"

namespace song {

// The samples of the score's instruments, in the score's order. Throws
// ScoreError naming an instrument whose recipe is unknown.
std::vector<SynthSample> MakeSamples(const Score& score);

// Throws ScoreError for what the player would not play as written, and
// std::runtime_error for a score without an order list.
s3m::Module Arrange(const Score& score, const std::vector<SynthSample>& samples);

// The worst tuning error, in cents, a note may have and still be written.
constexpr double kTuningTolerance = 12;

}  // namespace song
