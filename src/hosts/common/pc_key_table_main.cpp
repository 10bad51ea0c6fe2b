// quarrytone-pc-key-table FILE: writes the PC key table as the web page's
// pc-key-table.js, so the page types the same key codes as the window.
#include <cstdio>
#include <string>

#include "hosts/common/pc_keys.h"
#include "support/exit_codes.h"
#include "support/output_file.h"

namespace {

// The longest text is six characters such as "0x1E61" and its NUL, so it fits the eight bytes for
// every 16-bit code.
std::string Hex(uint16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", code);
  return text;
}

// kPlain leaves the switch for the last return, so a value outside the enum reads as "plain" too.
const char* KindName(PcKeyKind kind) {
  switch (kind) {
    case PcKeyKind::kLetter:
      return "letter";
    case PcKeyKind::kKeypad:
      return "keypad";
    case PcKeyKind::kPlain:
      break;
  }
  return "plain";
}

// One line per key in PcKeys order, without the Ctrl and Alt codes: KeyA becomes ['KeyA',
// ['letter', 0x1E61, 0x1E41]]. Names go between single quotes unescaped, so a key name must hold
// no quote or backslash.
std::string TableScript() {
  std::string text =
      "// Made by the build from src/hosts/common/pc_keys.cpp: the PC key codes\n"
      "// (scan code high, ASCII low) of every key, by KeyboardEvent.code, as\n"
      "// [kind, alone, with Shift]. Ctrl and Alt stay the browser's.\n"
      "'use strict';\n"
      "const kPcKeyTable = new Map([\n";
  for (const PcKey& key : PcKeys()) {
    text += "  ['" + std::string(key.Name) + "', ['" + KindName(key.Kind) + "', " +
            Hex(key.Normal) + ", " + Hex(key.Shifted) + "]],\n";
  }
  return text + "]);\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarrytone-pc-key-table FILE\n");
    return exit_codes::kUsage;
  }
  const std::string script = TableScript();
  // An empty string back means the file was written; any other text is the reason, printed before
  // the exit code for a failed write.
  if (std::string error = WriteWholeFile(argv[1], script.data(), script.size()); !error.empty()) {
    std::fprintf(stderr, "quarrytone-pc-key-table: %s\n", error.c_str());
    return exit_codes::kWriteFailed;
  }
  return 0;
}
