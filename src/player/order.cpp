// Moving through the order list, and into a pattern at its break row.
#include "module/song_data.h"
#include "player/pattern.h"
#include "player/player.h"

namespace {

constexpr int kOrderEntries = 256;

}  // namespace

void AdvanceOrder() {
  PlayerPositionRecord& p = PlayerPosition;
  // Every position has one successor, so 256 steps visit all that can be
  // reached; a list that reaches no pattern (all markers, or 255 leading back
  // to markers only) leaves the position there and replays the pattern.
  for (int step = 0; step < kOrderEntries; ++step) {
    p.OrderPosition = static_cast<uint8_t>(p.OrderPosition + 1);
    if (SongData.OrderList[p.OrderPosition] == kOrderListEnd) p.OrderPosition = 0;
    const uint8_t entry = SongData.OrderList[p.OrderPosition];
    if (entry < kFirstOrderMarker) {
      p.Pattern = entry;
      break;
    }
  }
  p.ReadOffset = 0;
}

void SkipToBreakRow() {
  PlayerPositionRecord& p = PlayerPosition;
  // Our choice: a break row past the last row (C64 and up) starts the pattern at row 0.
  if (p.BreakRow >= kRowsPerPattern) return;
  const MemoryBlock block = CurrentPatternBlock();
  uint32_t offset = p.ReadOffset;
  while (p.Row != p.BreakRow) {
    offset = RowEnd(block, offset) + 1;
    p.Row = static_cast<uint8_t>(p.Row + 1);
  }
  p.ReadOffset = KeptOffset(block, offset);
}
