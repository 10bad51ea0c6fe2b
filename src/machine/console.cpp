#include "machine/console.h"

#include <string>

#include "machine/cp437.h"
#include "machine/vga/vga.h"

void Console::Home() {
  row_ = 0;
  column_ = 0;
}

// Clearing sends nothing to the host: its text is a log, not a screen.
void Console::Clear(Time now) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      vga_.PutCell(row, column, ' ', kAttribute, now);
  Home();
}

void Console::Write(const uint8_t* bytes, uint16_t count, Time now) {
  std::string text;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    Put(byte, now);
    // The four bytes the teletype acts on reach the host as themselves, so a
    // terminal does the same; every other byte as the character it shows.
    if (byte == kCarriageReturn || byte == kLineFeed || byte == kBackspace || byte == kBell)
      text += static_cast<char>(byte);
    else
      AppendCp437(text, byte);
  }
  if (!text.empty()) hooks_.Console(text);
}

void Console::Put(uint8_t byte, Time now) {
  switch (byte) {
    case kCarriageReturn:
      column_ = 0;
      return;
    case kLineFeed:
      LineFeed(now);
      return;
    case kBackspace:
      if (column_ > 0) --column_;  // the teletype moves back without erasing
      return;
    case kBell:
      return;  // the beep has no sound device here
    default:
      break;
  }
  vga_.PutCell(row_, column_, byte, kAttribute, now);
  if (++column_ == kColumns) {
    column_ = 0;
    LineFeed(now);
  }
}

void Console::LineFeed(Time now) {
  if (row_ + 1 < kRows) {
    ++row_;
  } else {
    vga_.ScrollUp(now);
  }
}
