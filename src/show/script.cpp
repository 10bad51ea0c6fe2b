#include "player/player.h"
#include "show/show.h"

extern const uint8_t StepPictureTable[8] = {8, 11, 19, 10, 7, 14, 15, 12};

namespace {

constexpr uint8_t kPairFirstOrder = 22;
constexpr uint8_t kPairLastOrder = 41;
constexpr uint8_t kPairTable[kPairLastOrder - kPairFirstOrder + 1] = {
    16, 16, 16, 16, 22, 22, 22, 34, 24, 24, 24, 35, 26, 26, 26, 34, 28, 28, 28, 35};
constexpr uint8_t kFirstSinglePicture = 34;  // pair values from here on stand alone
constexpr uint8_t kLateFirstOrder = 56;
constexpr uint8_t kLateLastOrder = 62;
constexpr uint8_t kLateTable[kLateLastOrder - kLateFirstOrder + 1] = {34, 35, 36, 34, 35, 36, 34};
constexpr uint8_t kClosingOrder = 63;
constexpr uint8_t kClosingRow = 12;
constexpr uint16_t kClosingPicture = 37;
constexpr uint16_t kStrobeDelayMs = 100;

uint8_t Order() { return PlayerPosition.OrderPosition; }
uint8_t CurrentRow() { return PlayerPosition.Row; }
bool Within(uint8_t value, uint8_t low, uint8_t high) { return value >= low && value <= high; }

// Picture numbers outside 1..37 (possible only when a song loops or jumps
// and the counter runs past its table) draw nothing and leave CurrentPicture:
// a guard of ours (docs/system.md).
void DrawNumbered(uint16_t picture) {
  if (picture < 1 || picture > kPictureCount) return;
  CurrentPicture = picture;
  DrawPicture(PictureOffsetTable[picture]);
}

void PickFlashColour() {
  for (uint8_t& channel : FlashColour) channel = static_cast<uint8_t>(NextRandom(32) + 32);
}

void RowChangeTest() {
  const uint8_t row = CurrentRow();
  if (row == LastRow) return;
  LastRow = row;
  RedrawFlag = true;
}

void CountPair() {
  if (++SequenceCounter > 1) SequenceCounter = 0;
}

// A new order position: a new flash colour, and the phase palette loaded
// again except in the dissolve's orders 45 to 47.
void OrderChange() {
  if (Order() == LastOrder) return;
  PickFlashColour();
  LastOrder = Order();
  if (LastOrder < 45 || LastOrder > 47) SetColourPhase(true);
}

// Orders 0-7 and 48-55: a strobe picture on rows 0-5 and 12-15, the next
// step picture on row 6.
void StrobeAndStep() {
  const uint8_t order = Order();
  if (!Within(order, 0, 7) && !Within(order, 48, 55)) return;
  if (Within(CurrentRow(), 0, 5) || Within(CurrentRow(), 12, 15)) {
    WaitRetrace();
    SetColourPhase(false);
    DrawNumbered(NextRandom(34) + 1);
    DelayMilliseconds(kStrobeDelayMs);
    RedrawFlag = true;
  }
  if (CurrentRow() != 6) return;
  if (RedrawFlag) {
    if (Order() == 48) SequenceCounter = 0;
    SetColourPhase(false);
    // Past the table's end (row 6 met again in one order) nothing is drawn,
    // a guard of ours; the phase flip and the count go on as usual.
    if (SequenceCounter < 8) DrawNumbered(StepPictureTable[SequenceCounter]);
    ++SequenceCounter;
  }
  RedrawFlag = false;
}

// Orders 8-21 and 42-45: a random picture per new row from `count` pictures
// starting at `first`.
void RandomPerRow(uint8_t low, uint8_t high, uint16_t count, uint16_t first) {
  if (!Within(Order(), low, high)) return;
  RowChangeTest();
  if (RedrawFlag) {
    SetColourPhase(false);
    DrawNumbered(NextRandom(count) + first);
    RedrawFlag = false;
  }
  SequenceCounter = 0;
}

// Orders 22-41: the picture pairs, one half per new row. The table is looked
// up with the order position the range test read, so a change in between
// cannot index outside it.
void PicturePairs() {
  const uint8_t order = Order();
  if (!Within(order, kPairFirstOrder, kPairLastOrder)) return;
  RowChangeTest();
  if (!RedrawFlag) return;
  SetColourPhase(false);
  const uint8_t value = kPairTable[order - kPairFirstOrder];
  DrawNumbered(value < kFirstSinglePicture ? value + SequenceCounter : value);
  RedrawFlag = false;
  CountPair();
}

// Orders 56-62: the late pictures, looked up like the pairs.
void LatePictures() {
  const uint8_t order = Order();
  if (!Within(order, kLateFirstOrder, kLateLastOrder)) return;
  RowChangeTest();
  if (!RedrawFlag) return;
  SetColourPhase(false);
  DrawNumbered(kLateTable[order - kLateFirstOrder]);
  RedrawFlag = false;
  CountPair();
}

// Orders 46-47: the full image dissolves in and out, once per new row.
void DissolveStretch() {
  if (!Within(Order(), 46, 47)) return;
  RowChangeTest();
  if (!RedrawFlag) return;
  UploadPalette(FullPalette, 0, 256);
  CountPair();
  Dissolve(FullImage, SequenceCounter, 0);
  RedrawFlag = false;
}

// A key press jumps to the closing position; the key is left in the buffer.
void KeyTest() {
  if (!KeyWaiting()) return;
  PlayerPosition.OrderPosition = kClosingOrder;
  PlayerPosition.Row = kClosingRow;
}

// Order 63: the closing picture, drawn once per new row.
void ClosingPicture() {
  if (Order() != kClosingOrder) return;
  ColourPhase = 1;
  RowChangeTest();
  if (!RedrawFlag) return;
  CurrentPicture = kClosingPicture;
  SetColourPhase(false);
  UploadPalette(PhasePalette, 0, 2);
  DrawPicture(PictureOffsetTable[kClosingPicture]);
  RedrawFlag = false;
}

void SetUp() {
  ColourPhase = 1;
  PickFlashColour();
  SetColourPhase(true);
  LastOrder = Order();
  LastRow = CurrentRow();
  SequenceCounter = 0;
  BackgroundColour = 0;
  ForegroundColour = 1;
}

}  // namespace

void ShowScript() {
  SetUp();
  for (;;) {
    OrderChange();
    StrobeAndStep();
    RandomPerRow(8, 21, 34, 1);
    PicturePairs();
    RandomPerRow(42, 45, 4, 30);
    LatePictures();
    DissolveStretch();
    KeyTest();
    ClosingPicture();
    if (Order() == kClosingOrder && CurrentRow() >= kClosingRow) return;
  }
}
