#include <gtest/gtest.h>

#include <cmath>

#include "machine/vga/vga.h"
#include "vga_fixture.h"

namespace {

Time At(double picoseconds) { return static_cast<Time>(std::llround(picoseconds)); }

uint8_t Status(Vga& vga, Time now) { return vga.In(Vga::kPortInputStatus, now); }

struct ModeTiming {
  uint8_t Mode;
  double LinePs;
};

class RetraceTiming : public ::testing::TestWithParam<ModeTiming> {};

// Bit 3 of 3DAh is set for exactly lines 412 and 413 of each 449-line frame.
TEST_P(RetraceTiming, StatusBitCoversLines412And413) {
  const auto [mode, line] = GetParam();
  Vga vga(nullptr);
  vga.SetMode(mode, 0);
  for (int frame : {0, 1, 700, 70000}) {
    const double start = (449.0 * frame + 412) * line;
    const double end = start + 2 * line;
    SCOPED_TRACE(frame);
    EXPECT_EQ(Status(vga, At(start) - 2) & Vga::kStatusVerticalRetrace, 0);
    EXPECT_NE(Status(vga, At(start) + 2) & Vga::kStatusVerticalRetrace, 0);
    EXPECT_NE(Status(vga, At(end) - 2) & Vga::kStatusVerticalRetrace, 0);
    EXPECT_EQ(Status(vga, At(end) + 2) & Vga::kStatusVerticalRetrace, 0);
    EXPECT_TRUE(vga.InRetrace(At(start) + 2));
    EXPECT_FALSE(vga.InRetrace(At(end) + 2));
  }
}

// The next retrace start is found from any point of the frame, and never
// the one in progress.
TEST_P(RetraceTiming, NextRetraceStartIsStrictlyAhead) {
  const auto [mode, line] = GetParam();
  Vga vga(nullptr);
  vga.SetMode(mode, 0);
  const double first = 412 * line;
  const double second = (449 + 412) * line;
  EXPECT_NEAR(vga.NextRetraceStart(0), first, 1);
  EXPECT_NEAR(vga.NextRetraceStart(At(first) - 2), first, 1);
  const Time exact = vga.NextRetraceStart(0);
  EXPECT_NEAR(vga.NextRetraceStart(exact), second, 1);
  EXPECT_NEAR(vga.NextRetraceStart(exact + 10 * kMicrosecond), second, 1);
}

// Bit 0: set during horizontal blanking (the last fifth of each line) and
// for all of lines 400 to 448.
TEST_P(RetraceTiming, DisplayDisabledBit) {
  const auto [mode, line] = GetParam();
  Vga vga(nullptr);
  vga.SetMode(mode, 0);
  const double row10 = 10 * line;
  EXPECT_EQ(Status(vga, At(row10 + 0.5 * line)) & Vga::kStatusDisplayDisabled, 0);
  EXPECT_NE(Status(vga, At(row10 + 0.9 * line)) & Vga::kStatusDisplayDisabled, 0);
  EXPECT_NE(Status(vga, At(405.5 * line)) & Vga::kStatusDisplayDisabled, 0);
  EXPECT_NE(Status(vga, At(448.5 * line)) & Vga::kStatusDisplayDisabled, 0);
  EXPECT_EQ(Status(vga, At(449.5 * line)) & Vga::kStatusDisplayDisabled, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RetraceTiming,
                         ::testing::Values(ModeTiming{0x13, kLine13hPs},
                                           ModeTiming{0x03, kLine03hPs}),
                         [](const auto& info) {
                           return std::string(info.param.Mode == 0x13 ? "Mode13h" : "Mode03h");
                         });

// Frames are handed over at every retrace start; after a long run the due
// times have not drifted (70.086 Hz: 70,086 retraces in the first 1,000 s).
TEST(VgaFrameClock, ThousandSecondsWithoutDrift) {
  FrameLog log;
  log.KeepPixels = false;
  Vga vga(&log);
  vga.SetMode(0x13, 0);
  vga.CatchUp(1000 * kSecond);
  ASSERT_EQ(log.Frames.size(), 70086u);
  const auto& last = log.Frames.back();
  EXPECT_EQ(last.Number, 70085u);
  EXPECT_NEAR(static_cast<double>(last.At), (449.0 * 70085 + 412) * kLine13hPs, 2.0);
  for (size_t i = 0; i < log.Frames.size(); ++i) ASSERT_EQ(log.Frames[i].Number, i);
}

// Power-on text mode runs at the 28.322 MHz rate. A mode set lets the frame
// in progress finish at the old rate; the new one counts from the next frame.
TEST(VgaFrameClock, ModeSetTakesEffectAtTheNextFrame) {
  FrameLog log;
  Vga vga(&log);
  const Time mid_frame_3 = At((449.0 * 3 + 200) * kLine03hPs);
  vga.SetMode(0x13, mid_frame_3);
  const double frame4_start = 449.0 * 4 * kLine03hPs;
  vga.CatchUp(At(frame4_start + (449 + 413) * kLine13hPs));
  ASSERT_EQ(log.Frames.size(), 6u);
  EXPECT_NEAR(static_cast<double>(log.Frames[3].At), (449.0 * 3 + 412) * kLine03hPs, 2.0);
  EXPECT_NEAR(static_cast<double>(log.Frames[4].At), frame4_start + 412 * kLine13hPs, 2.0);
  EXPECT_NEAR(static_cast<double>(log.Frames[5].At), frame4_start + (449 + 412) * kLine13hPs, 2.0);
  EXPECT_FALSE(vga.InRetrace(At(frame4_start + 412 * kLine03hPs + 10)));
  EXPECT_EQ(log.Frames[2].Width, 720);
  EXPECT_EQ(log.Frames[3].Width, 320);  // the picture changes at once
}

}  // namespace
