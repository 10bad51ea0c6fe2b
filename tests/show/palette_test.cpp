#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "show_fixture.h"

namespace {

constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint16_t kIndexPort = 0x3C8;
constexpr uint16_t kDataPort = 0x3C9;

struct PhaseCase {
  int16_t PhaseBefore;
  bool Load;
  uint8_t Background, Foreground;
  int16_t PhaseAfter;
};

class Phase : public ::testing::TestWithParam<PhaseCase> {};

// The index pair follows the phase, which flips on every call; only a load
// touches the DAC: index 0, then entries 0..5 as black, flash, flash, black,
// black, black.
TEST_P(Phase, SelectsIndicesFlipsAndLoadsOnlyWhenAsked) {
  const PhaseCase& c = GetParam();
  ShowFixture bench;
  bench.Run([&] {
    ColourPhase = c.PhaseBefore;
    FlashColour[0] = 32, FlashColour[1] = 40, FlashColour[2] = 45;
    SetColourPhase(c.Load);
  });
  EXPECT_EQ(BackgroundColour, c.Background);
  EXPECT_EQ(ForegroundColour, c.Foreground);
  EXPECT_EQ(ColourPhase, c.PhaseAfter);
  const auto& trace = bench.Hooks.Accesses;
  if (!c.Load) {
    EXPECT_TRUE(trace.empty());
    return;
  }
  EXPECT_EQ(bench.WritesTo(kIndexPort, 0, trace.size()), std::vector<uint8_t>{0});
  EXPECT_EQ(bench.WritesTo(kDataPort, 0, trace.size()),
            (std::vector<uint8_t>{0, 0, 0, 32, 40, 45, 32, 40, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::array<uint8_t, 3> entry;
  bench.Pc->Display().DacEntry(2, entry.data());
  EXPECT_EQ(entry, (std::array<uint8_t, 3>{32, 40, 45}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Phase,
                         ::testing::Values(PhaseCase{1, false, 0, 1, -1},
                                           PhaseCase{-1, false, 2, 3, 1},
                                           PhaseCase{-1, true, 2, 3, 1},
                                           PhaseCase{1, true, 0, 1, -1}),
                         [](const auto& info) {
                           return std::string(info.param.PhaseBefore > 0 ? "Plus" : "Minus") +
                                  (info.param.Load ? "AndLoad" : "");
                         });

// A full palette: one retrace check, then the index and all 768 bytes with no
// further status reads; entries 0..3 are replaced too.
TEST(UploadPalette, FullPaletteAfterOneRetraceCheck) {
  ShowFixture bench;
  bench.Run([] {
    for (uint32_t i = 0; i < 768; ++i) BlockWrite(FullPalette, i, static_cast<uint8_t>(i % 61 + 1));
    UploadPalette(FullPalette, 0, 256);
  });
  const auto& trace = bench.Hooks.Accesses;
  ASSERT_FALSE(trace.empty());
  size_t first_write = 0;
  while (first_write < trace.size() && trace[first_write].Kind == PortAccessKind::kIn) {
    EXPECT_EQ(trace[first_write].Port, kStatusPort);
    ++first_write;
  }
  ASSERT_GT(first_write, 0u);
  EXPECT_NE(trace[first_write - 1].Value & 0x08, 0);  // the wait ended in a retrace
  EXPECT_EQ(trace.size() - first_write, 1u + 768u);
  EXPECT_EQ(bench.WritesTo(kIndexPort, 0, trace.size()), std::vector<uint8_t>{0});
  const auto data = bench.WritesTo(kDataPort, 0, trace.size());
  ASSERT_EQ(data.size(), 768u);
  for (uint32_t i = 0; i < 768; ++i) ASSERT_EQ(data[i], i % 61 + 1);
  for (uint8_t index : {0, 3, 255}) {
    std::array<uint8_t, 3> entry;
    bench.Pc->Display().DacEntry(index, entry.data());
    EXPECT_EQ(entry[0], (index * 3) % 61 + 1) << int{index};
  }
}

// During a retrace the wait returns after a single status read.
TEST(WaitRetrace, ReturnsAtOnceDuringARetrace) {
  ShowFixture bench;
  bench.Run([] {
    WaitRetrace();
    WaitRetrace();
  });
  const auto& trace = bench.Hooks.Accesses;
  ASSERT_GE(trace.size(), 2u);
  EXPECT_NE(trace[trace.size() - 2].Value & 0x08, 0);
  EXPECT_NE(trace.back().Value & 0x08, 0);
  EXPECT_TRUE(bench.Pc->Display().InRetrace(bench.Pc->Now()));
}

}  // namespace
