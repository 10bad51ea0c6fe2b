#include "hosts/window/terminal_keys.h"

#include <array>

namespace {

constexpr uint8_t kEscape = 0x1B;

// Scan codes by ASCII code, for the printable characters and the control
// keys; 0 where no key types that character.
constexpr std::array<uint8_t, 128> MakeScanCodes() {
  std::array<uint8_t, 128> scan{};
  auto set = [&scan](std::string_view chars, uint8_t first) {
    for (char c : chars) scan[static_cast<uint8_t>(c)] = first++;
  };
  set("1234567890-=", 0x02);
  set("!@#$%^&*()_+", 0x02);
  set("qwertyuiop[]", 0x10);
  set("QWERTYUIOP{}", 0x10);
  set("asdfghjkl;'`", 0x1E);
  set("ASDFGHJKL:\"~", 0x1E);
  set("\\zxcvbnm,./", 0x2B);
  set("|ZXCVBNM<>?", 0x2B);
  scan[' '] = 0x39;
  scan['\t'] = 0x0F;
  scan['\b'] = 0x0E;
  scan['\r'] = 0x1C;
  scan[kEscape] = 0x01;
  // Ctrl with a letter types its control code on the letter's key.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    uint8_t code = static_cast<uint8_t>(letter - 'a' + 1);
    if (scan[code] == 0) scan[code] = scan[static_cast<uint8_t>(letter)];
  }
  return scan;
}

constexpr std::array<uint8_t, 128> kScanCodes = MakeScanCodes();

uint16_t Key(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

// The extended key (ASCII 0) that an escape sequence's body names, or 0.
uint16_t SequenceKey(std::string_view body) {
  struct Entry {
    std::string_view Body;
    uint8_t Scan;
  };
  static constexpr Entry kSequences[] = {
      {"[A", 0x48},  {"[B", 0x50},  {"[C", 0x4D},  {"[D", 0x4B},  {"[H", 0x47},  {"[F", 0x4F},
      {"OA", 0x48},  {"OB", 0x50},  {"OC", 0x4D},  {"OD", 0x4B},  {"OH", 0x47},  {"OF", 0x4F},
      {"[1~", 0x47}, {"[2~", 0x52}, {"[3~", 0x53}, {"[4~", 0x4F}, {"[5~", 0x49}, {"[6~", 0x51},
      {"OP", 0x3B},  {"OQ", 0x3C},  {"OR", 0x3D},  {"OS", 0x3E}};
  for (const Entry& entry : kSequences) {
    if (entry.Body == body) return Key(entry.Scan, 0);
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
    if (byte >= 0x80 || kScanCodes[byte] == 0) continue;
    keys.push_back(Key(kScanCodes[byte], byte));
  }
  return keys;
}
