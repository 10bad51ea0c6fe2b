// Moving through the order list, and into a pattern at its break row.
#include "module/song_data.h"
#include "player/pattern.h"
#include "player/player.h"

void AdvanceOrder() {
  PlayerPositionRecord& p = PlayerPosition;
  // A list that reaches no pattern leaves the position where the steps left
  // it and replays the pattern.
  const OrderStep step = NextPatternOrder(SongData.OrderList, p.OrderPosition);
  p.OrderPosition = step.Position;
  if (step.Found) p.Pattern = SongData.OrderList[step.Position];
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
