// The BIOS teletype: code page 437 bytes onto the 80x25 text screen, each
// byte mirrored to the host as UTF-8.
#pragma once

#include <cstdint>

#include "machine/host_hooks.h"
#include "machine/time.h"

class Vga;

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint8_t kAttribute = 0x07;  // light grey on black

  Console(Vga& vga, HostHooks& hooks) : vga_(vga), hooks_(hooks) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Blank screen in attribute 07h, cursor at the top left.
  void Clear(Time now);
  void Write(const uint8_t* bytes, uint16_t count, Time now);
  // Cursor to the top left, as a video mode set leaves it.
  void Home();

  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  static constexpr uint8_t kBell = 0x07;
  static constexpr uint8_t kBackspace = 0x08;
  static constexpr uint8_t kLineFeed = 0x0A;
  static constexpr uint8_t kCarriageReturn = 0x0D;

  void Put(uint8_t byte, Time now);
  void LineFeed(Time now);

  Vga& vga_;
  HostHooks& hooks_;
  int row_ = 0;
  int column_ = 0;
};
