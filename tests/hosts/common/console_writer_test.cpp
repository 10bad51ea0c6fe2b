#include "hosts/common/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/captured_stream.h"

namespace {

std::string Written(const std::vector<std::string>& pieces) {
  CapturedStream out;
  {
    ConsoleWriter writer(out.File());
    for (const std::string& piece : pieces) writer.Console(piece);
  }
  return out.Text();
}

TEST(ConsoleWriter, DropsTheCrOfCrLf) {
  struct Case {
    std::vector<std::string> Pieces;
    std::string Expected;
  };
  const Case cases[] = {
      {{"READY.\r\n", "RUN\r\n"}, "READY.\nRUN\n"},
      {{"a\r", "\nb"}, "a\nb"},      // CR LF split between two pieces
      {{"a\r", "b\r\n"}, "a\rb\n"},  // a CR on its own stays
      {{"a\rb"}, "a\rb"},
      {{"end\r"}, "end\r"},  // a held CR comes out at the end
      {{"\r\r\n"}, "\r\n"},
      {{"\xc3\x85\r\n", ""}, "\xc3\x85\n"},  // UTF-8 passes untouched
      {{"x\r", "", "\n"}, "x\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.Pieces), c.Expected) << testing::PrintToString(c.Pieces);
  }
}

}  // namespace
