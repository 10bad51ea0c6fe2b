#include "hosts/window/terminal_keys.h"

#include <array>

#include "hosts/common/pc_keys.h"

namespace {

constexpr uint8_t kEscape = 0x1B;

// The key code each ASCII character stands for: the first key in the PC key
// table that types it alone or with Shift, and for a control code the letter
// whose Ctrl code it is; 0 where no key types that character.
std::array<uint16_t, 128> MakeCharacterKeys() {
  std::array<uint16_t, 128> keys{};
  auto take = [&keys](uint16_t code) {
    const uint8_t ascii = code & 0xFF;
    if (ascii != 0 && ascii < 0x80 && keys[ascii] == 0) keys[ascii] = code;
  };
  for (const PcKey& key : PcKeys()) {
    take(key.Normal);
    take(key.Shifted);
  }
  for (const PcKey& key : PcKeys()) {
    if (key.Kind == PcKeyKind::kLetter) take(key.Ctrl);
  }
  return keys;
}

const std::array<uint16_t, 128>& CharacterKeys() {
  static const std::array<uint16_t, 128> keys = MakeCharacterKeys();
  return keys;
}

// The key whose code (alone) an escape sequence's body stands for, or 0.
uint16_t SequenceKey(std::string_view body) {
  struct Entry {
    std::string_view Body;
    std::string_view Key;
  };
  static constexpr Entry kSequences[] = {
      {"[A", "ArrowUp"},    {"[B", "ArrowDown"}, {"[C", "ArrowRight"}, {"[D", "ArrowLeft"},
      {"[H", "Home"},       {"[F", "End"},       {"OA", "ArrowUp"},    {"OB", "ArrowDown"},
      {"OC", "ArrowRight"}, {"OD", "ArrowLeft"}, {"OH", "Home"},       {"OF", "End"},
      {"[1~", "Home"},      {"[2~", "Insert"},   {"[3~", "Delete"},    {"[4~", "End"},
      {"[5~", "PageUp"},    {"[6~", "PageDown"}, {"OP", "F1"},         {"OQ", "F2"},
      {"OR", "F3"},         {"OS", "F4"}};
  for (const Entry& entry : kSequences) {
    if (entry.Body == body) return FindPcKey(entry.Key)->Normal;
  }
  return 0;
}

// The length of the escape sequence body at the start of `rest` (after ESC):
// "[" or "O", parameters, and a final byte from 40h to 7Eh.
size_t SequenceLength(std::string_view rest) {
  if (rest.empty() || (rest[0] != '[' && rest[0] != 'O')) return 0;
  for (size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] >= 0x40 && rest[i] <= 0x7E) return i + 1;
  }
  return rest.size();  // cut short: drop what came
}

}  // namespace

std::vector<uint16_t> DecodeTerminalKeys(std::string_view bytes) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (byte == kEscape) {
      if (size_t length = SequenceLength(bytes.substr(i + 1)); length > 0) {
        if (uint16_t key = SequenceKey(bytes.substr(i + 1, length))) keys.push_back(key);
        i += length;
        continue;
      }
    }
    if (byte == '\n') byte = '\r';  // the terminal turns Enter into LF
    if (byte == 0x7F) byte = '\b';  // Backspace sends DEL
    if (byte >= 0x80 || CharacterKeys()[byte] == 0) continue;
    keys.push_back(CharacterKeys()[byte]);
  }
  return keys;
}
