// The parts of the show, by the order position each begins at: the host's
// map of the show's schedule, for the marks of a timeline and the keys that
// go from part to part.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/song_map.h"

struct ShowStretch {
  uint8_t FirstOrder;
  const char* Name;
};

inline constexpr ShowStretch kShowStretches[] = {
    {0, "strobe"},    {8, "a picture a row"}, {22, "pairs"},         {42, "sunset"},
    {46, "dissolve"}, {48, "second strobe"},  {56, "late pictures"}, {63, "closing"},
};

// The machine times at which the run first reaches each part, in order;
// parts the run never reaches are left out.
inline std::vector<Time> StretchStarts(const SongMap& map) {
  std::vector<Time> starts;
  for (const ShowStretch& stretch : kShowStretches) {
    if (std::optional<Time> at = map.TimeOfOrder(stretch.FirstOrder);
        at && (starts.empty() || *at > starts.back()))
      starts.push_back(*at);
  }
  return starts;
}
