// The BIOS teletype on the text screen and its UTF-8 mirror to the host.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fixtures/machine_harness.h"
#include "machine/cp437.h"
#include "platform/platform.h"

namespace {

// Runs short programs on the machine and compares what two sinks received: the rows of the text
// screen and the UTF-8 text passed to the host. Most tests go through Typed, which clears the
// screen before writing, so expected rows count from the top left corner. The code page test alone
// runs no program and queries the table directly.
void Write(std::string_view text) {
  ConsoleWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

RunOutcome Typed(std::string_view text) {
  return RunCode({}, [text] {
    ConsoleClear();
    Write(text);
  });
}

TEST(Console, CarriageReturnAndLineFeed) {
  // After CD the carriage return lets X overwrite C and leaves the cursor in column 1, so Y lands
  // there one row down.
  const RunOutcome out = Typed("AB\r\nCD\rX\nY");
  EXPECT_EQ(out.Screen[0], "AB");
  EXPECT_EQ(out.Screen[1], "XD");
  EXPECT_EQ(out.Screen[2], " Y") << "a line feed alone keeps the column";
  EXPECT_EQ(out.Console, "AB\r\nCD\rX\nY");
}

TEST(Console, WrapsAtTheEightiethColumn) {
  const RunOutcome out = Typed(std::string(80, 'a') + "bc");
  EXPECT_EQ(out.Screen[0], std::string(80, 'a'));
  EXPECT_EQ(out.Screen[1], "bc");
}

TEST(Console, ScrollsAtTheBottom) {
  std::string text;
  // 26 lines and the final text need 27 rows, but the screen has 25: the line feeds after Y and Z
  // each scroll by one.
  for (char c = 'A'; c < 'A' + 26; ++c) text += std::string(1, c) + "\r\n";
  const RunOutcome out = Typed(text + "end");
  EXPECT_EQ(out.Screen[0], "C") << "lines A and B scrolled away";
  EXPECT_EQ(out.Screen[23], "Z");
  EXPECT_EQ(out.Screen[24], "end");
}

TEST(Console, BackspaceMovesBackWithoutErasingAndBellPrintsNothing) {
  const RunOutcome out = Typed("AB\bC\a!");
  EXPECT_EQ(out.Screen[0], "AC!");
  EXPECT_EQ(out.Console, "AB\bC\a!");
}

TEST(Console, CodePage437ReachesScreenAndHostAsUtf8) {
  // Bytes 0x01 and 0x7F are not control actions here, so both print as glyphs.
  const std::string line = "\x4C\x8F\x4D\x45\x52 \xB0\xE1\xFA\xF9\x01\x7F";
  const std::string utf8 = "LÅMER ░ß·∙☺⌂";
  const RunOutcome out = Typed(line);
  EXPECT_EQ(out.Console, utf8);
  EXPECT_EQ(out.Screen[0], utf8);
}

TEST(Console, ClearBlanksTheScreenAndHomesTheCursor) {
  const RunOutcome out = RunCode({}, [] {
    Write("junk\r\nmore junk");
    ConsoleClear();
    Write("top");
  });
  EXPECT_EQ(out.Screen[0], "top");
  EXPECT_EQ(out.Screen[1], "");
}

TEST(Console, Cp437HighHalfMatchesTheCodec) {
  // A few columns of the table, including the pairs that are easy to swap.
  const std::vector<std::pair<uint8_t, char32_t>> cases = {
      {0x80, U'Ç'}, {0x8F, U'Å'}, {0x9E, U'₧'}, {0xB3, U'│'}, {0xC9, U'╔'},
      {0xE6, U'µ'}, {0xED, U'φ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, code_point] : cases)
    EXPECT_EQ(Cp437CodePoint(byte), code_point) << std::hex << int{byte};
}

}  // namespace
