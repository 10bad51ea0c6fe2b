/*
 * Checks that preferences survive a round trip through their file, and that reading tolerates a
 * missing file and unusable lines. Each bad value falls back or is clamped by itself, without
 * spoiling the other lines. Volume steps are tenths that stop at 0 and 1.
 */
#include "hosts/window/window_preferences.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/machine_harness.h"

namespace {

TEST(WindowPreferences, WrittenAndReadBackAndBadLinesKeepTheirDefaults) {
  TempDirectory folder;
  const auto file = folder.Path() / "config" / "quarrytone" / "settings";
  EXPECT_EQ(ReadPreferences(file), WindowPreferences{});  // none yet
  ASSERT_EQ(WritePreferences(file, {0.3, true}), "");
  EXPECT_EQ(ReadPreferences(file), (WindowPreferences{0.3, true}));
  struct Case {
    const char* Text;
    WindowPreferences Read;
  };
  const Case cases[] = {
      {"volume=0.5\nmuted=no\n", {0.5, false}},
      {"volume=7\n", {1.0, false}},  // kept within 0 to 1
      {"volume=-1\nmuted=yes\n", {0.0, true}},
      {"volume=loud\nmuted=maybe\nnoise\ncolour=red\n", {}},
      {"volume=nan\n", {}},
      {"volume=0.44\n", {0.4, false}},  // in tenths
  };
  for (const Case& c : cases) {
    // The temporary stream truncates the previous case's text and closes at the end of this
    // statement, so the read below sees the complete new file.
    std::ofstream(file) << c.Text;
    EXPECT_EQ(ReadPreferences(file), c.Read) << c.Text;
  }
}

TEST(WindowPreferences, VolumeStepsStopAtTheEnds) {
  EXPECT_DOUBLE_EQ(StepVolume(1.0, 1), 1.0);
  EXPECT_DOUBLE_EQ(StepVolume(0.0, -1), 0.0);
  EXPECT_DOUBLE_EQ(StepVolume(0.7, -1), 0.6);
  EXPECT_DOUBLE_EQ(StepVolume(0.3, 1), 0.4);
}

}  // namespace
