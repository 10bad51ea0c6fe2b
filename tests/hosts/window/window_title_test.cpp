#include "hosts/window/window_title.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// X11 converts the title through the program's locale, which is C: a title
// that does not convert there never reaches the title bar.
TEST(WindowTitle, ShowsThePositionAndConvertsInTheCLocale) {
  struct Case {
    const char* Position;
    bool Paused;
    const char* Title;
  };
  const Case cases[] = {
      {"order 0, row 15", false, "Quarrytone - order 0, row 15"},
      {"order 63, row 12", true, "Quarrytone - order 63, row 12 (paused)"},
      {"", false, "Quarrytone"},
  };
  const std::string before = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  for (const Case& c : cases) {
    const std::string title = WindowTitleText(c.Position, c.Paused);
    EXPECT_EQ(title, c.Title);
    EXPECT_EQ(std::mbstowcs(nullptr, title.c_str(), 0), title.size()) << title;
  }
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
