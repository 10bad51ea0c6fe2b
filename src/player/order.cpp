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

void SkipRows(uint8_t rows) {
  const MemoryBlock block = CurrentPatternBlock();
  uint32_t offset = PlayerPosition.ReadOffset;
  for (uint8_t row = 0; row != rows; ++row) offset = RowEnd(block, offset) + 1;
  PlayerPosition.ReadOffset = KeptOffset(block, offset);
}
