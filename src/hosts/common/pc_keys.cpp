/*
 * Builds the key table while compiling and answers lookups from it at run time. MakeKeyTable
 * passes one TableBuilder to a function per key group, and each appends its keys after those
 * already there, so the order of those calls is the order of the table. The result is a constant
 * that PcKeys lends out whole and FindPcKey searches by name. PcKeyCode then picks one of a found
 * key's four codes from the modifiers held.
 */
#include "hosts/common/pc_keys.h"

#include <array>

namespace {

// The shift binds tighter than the or, so Code(0x1E, 'a') is 0x1E61. The ASCII part must stay
// within 0 to 255, or it would run into the scan code; left out, it is 0 as for an extended key.
constexpr uint16_t Code(int scan, int ascii = 0) {
  return static_cast<uint16_t>(scan << 8 | ascii);
}

// In the same order as the letters of kRows in AddLetters, which takes the names with one running
// index. A name moved here alone would give a key another key's letter.
constexpr std::string_view kLetterNames[] = {"KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU",
                                             "KeyI", "KeyO", "KeyP", "KeyA", "KeyS", "KeyD", "KeyF",
                                             "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "KeyZ", "KeyX",
                                             "KeyC", "KeyV", "KeyB", "KeyN", "KeyM"};
// Digit0 stands last because its scan code follows that of Digit9.
constexpr std::string_view kDigitNames[] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5",
                                            "Digit6", "Digit7", "Digit8", "Digit9", "Digit0"};
constexpr std::string_view kFunctionNames[] = {"F1", "F2", "F3", "F4", "F5",
                                               "F6", "F7", "F8", "F9", "F10"};

// Letters, digits, F1 to F10 with F12, the kPlain list and the keypad: 89 in all. A key added to a
// group needs its number raised here, or the build stops.
constexpr size_t kKeyCount = 26 + 10 + 11 + 31 + 11;
using KeyTable = std::array<PcKey, kKeyCount>;

// Appends to an array the caller owns, which must outlive the builder. Add checks no bounds
// itself, but the table is built in a constant expression, where writing past the array's end is a
// compile error.
class TableBuilder {
 public:
  constexpr explicit TableBuilder(KeyTable& table) : table_(table) {}
  // Returns the stored key, not the argument, so that AddDigits can still change its Ctrl code in
  // the table.
  constexpr PcKey& Add(PcKey key) { return table_[next_++] = key; }
  constexpr size_t Count() const { return next_; }

 private:
  KeyTable& table_;
  size_t next_ = 0;
};

constexpr void AddLetters(TableBuilder& keys) {
  // The letter keys by rows, each row's scan codes counting up from its first.
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStart[] = {0x10, 0x1E, 0x2C};
  // Runs on across the rows and is not reset with i, since kLetterNames is one flat list.
  size_t name = 0;
  for (int row = 0; row < 3; ++row) {
    for (size_t i = 0; i < kRows[row].size(); ++i) {
      const char letter = kRows[row][i];
      const int scan = kRowStart[row] + static_cast<int>(i);
      // For 'q' at scan code 0x10 the codes are 0x1071 alone, 0x1051 with Shift, 0x1011 with Ctrl
      // (the letter's place in the alphabet, 17) and 0x1000 with Alt.
      keys.Add({kLetterNames[name++], PcKeyKind::kLetter, Code(scan, letter),
                Code(scan, letter - 'a' + 'A'), Code(scan, letter - 'a' + 1), Code(scan)});
    }
  }
}

constexpr void AddDigits(TableBuilder& keys) {
  // The shifted characters by the same index as the digits, so ')' comes last, over 0.
  constexpr std::string_view kShifted = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    const int scan = 0x02 + i;  // 1 to 9, then 0
    const char digit = i == 9 ? '0' : static_cast<char>('1' + i);
    // Ctrl starts as 0, no code, and only 2 and 6 get one below. Alt has scan codes of its own,
    // from 0x78 for 1 to 0x81 for 0; Minus and Equal carry on with 0x82 and 0x83.
    PcKey& key = keys.Add({kDigitNames[i], PcKeyKind::kPlain, Code(scan, digit),
                           Code(scan, kShifted[i]), 0, Code(0x78 + i)});
    if (digit == '2') key.Ctrl = Code(0x03);        // Ctrl-@ types NUL
    if (digit == '6') key.Ctrl = Code(0x07, 0x1E);  // Ctrl-^
  }
}

constexpr void AddFunctionKeys(TableBuilder& keys) {
  // Each modifier has its own run of ten scan codes: F1 gives 0x3B00, 0x5400, 0x5E00 and 0x6800,
  // F10 gives 0x4400, 0x5D00, 0x6700 and 0x7100.
  for (int i = 0; i < 10; ++i) {
    keys.Add({kFunctionNames[i], PcKeyKind::kPlain, Code(0x3B + i), Code(0x54 + i), Code(0x5E + i),
              Code(0x68 + i)});
  }
  // Stands outside the loop because its codes do not continue the runs of F1 to F10.
  keys.Add({"F12", PcKeyKind::kPlain, Code(0x86), Code(0x88), Code(0x8A), Code(0x8C)});
}

constexpr void AddKeypad(TableBuilder& keys) {
  struct Pad {
    std::string_view Name;
    int Scan;
    char Digit;
    int CtrlScan;
    bool Cursor;  // without Num Lock it is a cursor key; else it types nothing
  };
  constexpr Pad kPads[] = {
      {"Numpad7", 0x47, '7', 0x77, true},      {"Numpad8", 0x48, '8', 0x8D, true},
      {"Numpad9", 0x49, '9', 0x84, true},      {"Numpad4", 0x4B, '4', 0x73, true},
      {"Numpad5", 0x4C, '5', 0x8F, false},     {"Numpad6", 0x4D, '6', 0x74, true},
      {"Numpad1", 0x4F, '1', 0x75, true},      {"Numpad2", 0x50, '2', 0x91, true},
      {"Numpad3", 0x51, '3', 0x76, true},      {"Numpad0", 0x52, '0', 0x92, true},
      {"NumpadDecimal", 0x53, '.', 0x93, true}};
  for (const Pad& pad : kPads) {
    // Normal is the cursor key and Shifted the digit, which lets PcKeyCode treat Num Lock as a
    // turned Shift. Numpad7 has 0x4700 and 0x4737; Numpad5 has 0 and 0x4C35. Alt types nothing
    // here.
    keys.Add({pad.Name, PcKeyKind::kKeypad, pad.Cursor ? Code(pad.Scan) : uint16_t{0},
              Code(pad.Scan, pad.Digit), Code(pad.CtrlScan), 0});
  }
}

constexpr KeyTable MakeKeyTable() {
  KeyTable table{};
  TableBuilder keys(table);
  AddLetters(keys);
  AddDigits(keys);
  AddFunctionKeys(keys);
  constexpr PcKey kPlain[] = {
      {"Minus", PcKeyKind::kPlain, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
      {"Equal", PcKeyKind::kPlain, 0x0D3D, 0x0D2B, 0, 0x8300},
      {"BracketLeft", PcKeyKind::kPlain, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
      {"BracketRight", PcKeyKind::kPlain, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
      {"Backslash", PcKeyKind::kPlain, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
      {"Semicolon", PcKeyKind::kPlain, 0x273B, 0x273A, 0, 0x2700},
      {"Quote", PcKeyKind::kPlain, 0x2827, 0x2822, 0, 0x2800},
      {"Backquote", PcKeyKind::kPlain, 0x2960, 0x297E, 0, 0x2900},
      {"Comma", PcKeyKind::kPlain, 0x332C, 0x333C, 0, 0x3300},
      {"Period", PcKeyKind::kPlain, 0x342E, 0x343E, 0, 0x3400},
      {"Slash", PcKeyKind::kPlain, 0x352F, 0x353F, 0, 0x3500},
      {"Space", PcKeyKind::kPlain, 0x3920, 0x3920, 0x3920, 0x3920},
      {"Enter", PcKeyKind::kPlain, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
      {"Escape", PcKeyKind::kPlain, 0x011B, 0x011B, 0x011B, 0x0100},
      {"Backspace", PcKeyKind::kPlain, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
      {"Tab", PcKeyKind::kPlain, 0x0F09, 0x0F00, 0x9400, 0xA500},
      {"Insert", PcKeyKind::kPlain, 0x5200, 0x5200, 0x9200, 0xA200},
      {"Home", PcKeyKind::kPlain, 0x4700, 0x4700, 0x7700, 0x9700},
      {"PageUp", PcKeyKind::kPlain, 0x4900, 0x4900, 0x8400, 0x9900},
      {"Delete", PcKeyKind::kPlain, 0x5300, 0x5300, 0x9300, 0xA300},
      {"End", PcKeyKind::kPlain, 0x4F00, 0x4F00, 0x7500, 0x9F00},
      {"PageDown", PcKeyKind::kPlain, 0x5100, 0x5100, 0x7600, 0xA100},
      {"ArrowUp", PcKeyKind::kPlain, 0x4800, 0x4800, 0x8D00, 0x9800},
      {"ArrowDown", PcKeyKind::kPlain, 0x5000, 0x5000, 0x9100, 0xA000},
      {"ArrowLeft", PcKeyKind::kPlain, 0x4B00, 0x4B00, 0x7300, 0x9B00},
      {"ArrowRight", PcKeyKind::kPlain, 0x4D00, 0x4D00, 0x7400, 0x9D00},
      {"NumpadDivide", PcKeyKind::kPlain, 0xE02F, 0xE02F, 0x9500, 0xA400},
      {"NumpadMultiply", PcKeyKind::kPlain, 0x372A, 0x372A, 0x9600, 0x3700},
      {"NumpadSubtract", PcKeyKind::kPlain, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
      {"NumpadAdd", PcKeyKind::kPlain, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
      {"NumpadEnter", PcKeyKind::kPlain, 0xE00D, 0xE00D, 0xE00A, 0xA600},
  };
  for (const PcKey& key : kPlain) keys.Add(key);
  // Last, so that a search by character meets the main block's digits and period before the
  // keypad's.
  AddKeypad(keys);
  // Reaching a throw is not allowed in a constant expression, so a table with too few keys fails
  // to compile rather than ending in empty entries.
  if (keys.Count() != kKeyCount) throw "kKeyCount is not the number of keys";
  return table;
}

constexpr KeyTable kKeys = MakeKeyTable();

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run.
std::span<const PcKey> PcKeys() { return kKeys; }

// Compares names exactly, with case, going through the table from the start. The pointer refers
// into the constant table and is not the caller's to free.
const PcKey* FindPcKey(std::string_view name) {
  for (const PcKey& key : kKeys) {
    if (key.Name == name) return &key;
  }
  return nullptr;
}

// Alt and Ctrl return at once, even with 0, so Ctrl with a key that has no Ctrl code types nothing
// instead of its plain code. The locks only flip Shift: KeyA with Caps Lock gives 0x1E41, and with
// Shift as well 0x1E61 again.
uint16_t PcKeyCode(const PcKey& key, PcModifiers modifiers) {
  if (modifiers.Alt) return key.Alt;
  if (modifiers.Ctrl) return key.Ctrl;
  bool shifted = modifiers.Shift;
  if (key.Kind == PcKeyKind::kLetter && modifiers.CapsLock) shifted = !shifted;
  if (key.Kind == PcKeyKind::kKeypad && modifiers.NumLock) shifted = !shifted;
  return shifted ? key.Shifted : key.Normal;
}
