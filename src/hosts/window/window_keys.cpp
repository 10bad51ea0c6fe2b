#include "hosts/window/window_keys.h"

#include <array>
#include <string_view>

namespace {

enum class KeyKind : uint8_t {
  kNone,
  kPlain,   // Shift picks the shifted code
  kLetter,  // Caps Lock turns Shift around
  kKeypad,  // Num Lock turns Shift around: digits with one of them, cursor keys without
};

// The codes a key types alone and with Shift, Ctrl or Alt (0: none).
struct KeyCodes {
  KeyKind Kind = KeyKind::kNone;
  uint16_t Normal = 0;
  uint16_t Shifted = 0;
  uint16_t Ctrl = 0;
  uint16_t Alt = 0;
};

using KeyTable = std::array<KeyCodes, SDL_NUM_SCANCODES>;

constexpr uint16_t Code(int scan, int ascii = 0) {
  return static_cast<uint16_t>(scan << 8 | ascii);
}

constexpr void AddLetters(KeyTable& table) {
  // Scan codes of the letter keys, by letter.
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStart[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    for (size_t i = 0; i < kRows[row].size(); ++i) {
      const char letter = kRows[row][i];
      const int scan = kRowStart[row] + static_cast<int>(i);
      table[SDL_SCANCODE_A + (letter - 'a')] = {KeyKind::kLetter, Code(scan, letter),
                                                Code(scan, letter - 'a' + 'A'),
                                                Code(scan, letter - 'a' + 1), Code(scan)};
    }
  }
}

constexpr void AddDigits(KeyTable& table) {
  constexpr std::string_view kShifted = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    const int scan = 0x02 + i;  // 1 to 9, then 0
    const char digit = i == 9 ? '0' : static_cast<char>('1' + i);
    table[SDL_SCANCODE_1 + i] = {KeyKind::kPlain, Code(scan, digit), Code(scan, kShifted[i]), 0,
                                 Code(0x78 + i)};
  }
  table[SDL_SCANCODE_2].Ctrl = Code(0x03);        // Ctrl-@ types NUL
  table[SDL_SCANCODE_6].Ctrl = Code(0x07, 0x1E);  // Ctrl-^
}

constexpr void AddFunctionKeys(KeyTable& table) {
  for (int i = 0; i < 10; ++i) {
    table[SDL_SCANCODE_F1 + i] = {KeyKind::kPlain, Code(0x3B + i), Code(0x54 + i), Code(0x5E + i),
                                  Code(0x68 + i)};
  }
  table[SDL_SCANCODE_F12] = {KeyKind::kPlain, Code(0x86), Code(0x88), Code(0x8A), Code(0x8C)};
}

constexpr void AddKeypad(KeyTable& table) {
  struct Pad {
    SDL_Scancode Key;
    int Scan;
    char Digit;
    int CtrlScan;
    bool Cursor;  // without Num Lock it is a cursor key; else it types nothing
  };
  constexpr Pad kPads[] = {
      {SDL_SCANCODE_KP_7, 0x47, '7', 0x77, true},     {SDL_SCANCODE_KP_8, 0x48, '8', 0x8D, true},
      {SDL_SCANCODE_KP_9, 0x49, '9', 0x84, true},     {SDL_SCANCODE_KP_4, 0x4B, '4', 0x73, true},
      {SDL_SCANCODE_KP_5, 0x4C, '5', 0x8F, false},    {SDL_SCANCODE_KP_6, 0x4D, '6', 0x74, true},
      {SDL_SCANCODE_KP_1, 0x4F, '1', 0x75, true},     {SDL_SCANCODE_KP_2, 0x50, '2', 0x91, true},
      {SDL_SCANCODE_KP_3, 0x51, '3', 0x76, true},     {SDL_SCANCODE_KP_0, 0x52, '0', 0x92, true},
      {SDL_SCANCODE_KP_PERIOD, 0x53, '.', 0x93, true}};
  for (const Pad& pad : kPads) {
    table[pad.Key] = {KeyKind::kKeypad, pad.Cursor ? Code(pad.Scan) : uint16_t{0},
                      Code(pad.Scan, pad.Digit), Code(pad.CtrlScan), 0};
  }
}

constexpr KeyTable MakeKeyTable() {
  KeyTable table{};
  AddLetters(table);
  AddDigits(table);
  AddFunctionKeys(table);
  AddKeypad(table);
  auto plain = [&table](SDL_Scancode key, uint16_t normal, uint16_t shifted, uint16_t ctrl,
                        uint16_t alt) {
    table[key] = {KeyKind::kPlain, normal, shifted, ctrl, alt};
  };
  plain(SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200);
  plain(SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300);
  plain(SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00);
  plain(SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00);
  plain(SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00);
  plain(SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, 0, 0x2700);
  plain(SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, 0, 0x2800);
  plain(SDL_SCANCODE_GRAVE, 0x2960, 0x297E, 0, 0x2900);
  plain(SDL_SCANCODE_COMMA, 0x332C, 0x333C, 0, 0x3300);
  plain(SDL_SCANCODE_PERIOD, 0x342E, 0x343E, 0, 0x3400);
  plain(SDL_SCANCODE_SLASH, 0x352F, 0x353F, 0, 0x3500);
  plain(SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920);
  plain(SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00);
  plain(SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100);
  plain(SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00);
  plain(SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500);
  plain(SDL_SCANCODE_INSERT, 0x5200, 0x5200, 0x9200, 0xA200);
  plain(SDL_SCANCODE_HOME, 0x4700, 0x4700, 0x7700, 0x9700);
  plain(SDL_SCANCODE_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900);
  plain(SDL_SCANCODE_DELETE, 0x5300, 0x5300, 0x9300, 0xA300);
  plain(SDL_SCANCODE_END, 0x4F00, 0x4F00, 0x7500, 0x9F00);
  plain(SDL_SCANCODE_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100);
  plain(SDL_SCANCODE_UP, 0x4800, 0x4800, 0x8D00, 0x9800);
  plain(SDL_SCANCODE_DOWN, 0x5000, 0x5000, 0x9100, 0xA000);
  plain(SDL_SCANCODE_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00);
  plain(SDL_SCANCODE_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00);
  plain(SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400);
  plain(SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700);
  plain(SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00);
  plain(SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00);
  plain(SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600);
  return table;
}

constexpr KeyTable kKeys = MakeKeyTable();

bool TogglesFullScreen(SDL_Scancode key, uint16_t modifiers) {
  if (key == SDL_SCANCODE_F11) return true;
  const bool enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
  return enter && (modifiers & KMOD_ALT) != 0;
}

// Alt before Ctrl before Shift, as the BIOS reads them.
uint16_t CodeFor(const KeyCodes& codes, uint16_t modifiers) {
  if (modifiers & KMOD_ALT) return codes.Alt;
  if (modifiers & KMOD_CTRL) return codes.Ctrl;
  bool shifted = (modifiers & KMOD_SHIFT) != 0;
  if (codes.Kind == KeyKind::kLetter && (modifiers & KMOD_CAPS)) shifted = !shifted;
  if (codes.Kind == KeyKind::kKeypad && (modifiers & KMOD_NUM)) shifted = !shifted;
  return shifted ? codes.Shifted : codes.Normal;
}

}  // namespace

KeyDecision DecideKey(SDL_Scancode key, uint16_t modifiers) {
  if (key < 0 || key >= SDL_NUM_SCANCODES) return {};
  if (TogglesFullScreen(key, modifiers)) return {KeyAction::kToggleFullScreen, 0};
  if (key == SDL_SCANCODE_PAUSE) return {KeyAction::kTogglePause, 0};
  const KeyCodes& codes = kKeys[key];
  if (codes.Kind == KeyKind::kNone) return {};
  const uint16_t code = CodeFor(codes, modifiers);
  if (code == 0) return {};
  return {KeyAction::kPress, code};
}
