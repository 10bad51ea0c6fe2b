// The song tool as a library: score files in, module bytes and a summary out.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "song/module_view.h"
#include "song/score.h"
#include "song/timing.h"

namespace song {

// What the player's card can hold, and the largest sample the reader takes whole.
constexpr uint32_t kCardMemory = 1 << 20;
constexpr uint32_t kLargestSample = 63999;

struct BuiltSong {
  std::vector<uint8_t> Bytes;  // the S3M file
  ModuleView View;             // the same, read back
  SongTiming Timing;
  uint32_t CardBytes = 0;  // card memory the samples take, each its length + 1
};

// Builds the module from the score's texts. Throws ScoreError.
BuiltSong BuildSong(const std::vector<ScoreText>& texts);

// Reads score files; throws std::runtime_error naming a file that cannot be read.
std::vector<ScoreText> ReadScoreFiles(const std::vector<std::string>& paths);

// The program: quarrytone-song [options] -o OUTPUT SCORE...; returns its exit status.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace song
