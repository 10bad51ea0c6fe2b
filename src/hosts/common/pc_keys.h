// The PC keyboard's keys as BIOS key codes (scan code in the high byte, ASCII
// in the low byte, 0 for an extended key), for a US layout: the one table the
// window, the terminal and the web page take their key codes from. Keys are
// named by their place on the keyboard as browsers name it
// (KeyboardEvent.code: "KeyA", "Digit1", "ArrowUp", "Numpad7").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

enum class PcKeyKind : uint8_t {
  kPlain,   // Shift picks the shifted code
  kLetter,  // Caps Lock turns Shift around
  kKeypad,  // Num Lock turns Shift around: digits with one of them, cursor keys without
};

// The codes a key types alone and with Shift, Ctrl or Alt (0: none).
struct PcKey {
  std::string_view Name;
  PcKeyKind Kind = PcKeyKind::kPlain;
  uint16_t Normal = 0;
  uint16_t Shifted = 0;
  uint16_t Ctrl = 0;
  uint16_t Alt = 0;
};

struct PcModifiers {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  bool CapsLock = false;
  bool NumLock = false;
};

// Every key, the main block before the keypad: where two keys type the same
// character, the first one is the one a typed character stands for.
std::span<const PcKey> PcKeys();
// The key of that name, or null.
const PcKey* FindPcKey(std::string_view name);
// The code the key types with those modifiers, Alt before Ctrl before Shift
// as the BIOS reads them; 0 for none.
uint16_t PcKeyCode(const PcKey& key, PcModifiers modifiers);
