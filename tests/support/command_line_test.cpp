#include "support/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Settings {};

std::string Ignore(std::string_view, Settings&) { return {}; }

// The help a program prints is written from its option rows: the name and
// value padded to the column, further lines indented to it, a heading where
// the section changes, a default filled in where the help asks for one.
TEST(OptionsHelp, RowsBecomeTheHelpsLines) {
  const Option<Settings> rows[] = {
      {{"--wav", "", "FILE"}, Ignore, "the sound", "Outputs:"},
      {{"--frames", "", "DIR"}, Ignore, "one PNG a frame\nnamed by number", "Outputs:"},
      {{"--limit", "", "SECONDS"},
       Ignore,
       "stop there\n(default: {})",
       "Run:",
       [] { return std::string("900"); }},
      {{"--a-very-long-option", "", "VALUE"}, Ignore, "still one space", "Run:"},
      {{"--flag", "", ""}, Ignore, "no heading of its own"},
  };
  EXPECT_EQ(OptionsHelp(rows, 18),
            "Outputs:\n"
            "  --wav FILE      the sound\n"
            "  --frames DIR    one PNG a frame\n"
            "                  named by number\n"
            "Run:\n"
            "  --limit SECONDS stop there\n"
            "                  (default: 900)\n"
            "  --a-very-long-option VALUE still one space\n"
            "  --flag          no heading of its own\n");
  EXPECT_EQ(StandardOptionsHelp(12, true),
            "  -h, --help show this help and exit\n"
            "  --version show the version and exit\n"
            "  --        end of options\n");
}

}  // namespace
