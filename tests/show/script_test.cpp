#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "show_fixture.h"

namespace {

constexpr uint16_t kIndexPort = 0x3C8;
constexpr uint16_t kDataPort = 0x3C9;
constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

// Distinct pictures in the order they were seen by the ticks.
std::vector<uint16_t> Distinct(const std::vector<uint16_t>& seen) {
  std::vector<uint16_t> runs;
  for (uint16_t p : seen)
    if (p != 0 && (runs.empty() || runs.back() != p)) runs.push_back(p);
  return runs;
}

// The first flash colour, loaded at set-up, and the first strobe pictures.
TEST(ShowScript, FirstFlashColourAndFirstStrobes) {
  ShowFixture bench;
  bench.RunScript({{0, 0, 50}});
  const auto& trace = bench.Hooks.Accesses;
  const auto data = bench.WritesTo(kDataPort, 0, trace.size());
  ASSERT_GE(data.size(), 6u);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 6),
            (std::vector<uint8_t>{0, 0, 0, 32, 40, 45}));
  const auto strobes = Distinct(bench.TickPictures);
  ASSERT_GE(strobes.size(), 4u);
  EXPECT_EQ(std::vector<uint16_t>(strobes.begin(), strobes.begin() + 3),
            (std::vector<uint16_t>{17, 3, 22}));
  EXPECT_EQ(strobes.back(), 37);  // the closing picture after the script
  for (size_t i = 0; i + 1 < strobes.size(); ++i) EXPECT_LE(strobes[i], 34);
}

// Row 6 of orders 0..7 shows the step pictures in turn, once per order, each
// drawn on screen; orders 48..55 start the table over.
TEST(ShowScript, StepPicturesAtRowSix) {
  std::vector<ScriptStep> steps;
  for (uint8_t order : {0, 1, 2, 3, 4, 5, 6, 7, 48, 49, 50, 51, 52, 53, 54, 55}) {
    steps.push_back({order, 5, 15});
    steps.push_back({order, 6, 10});
    steps.push_back({order, 7, 5});
  }
  ShowFixture bench;
  bench.RunScript(steps);
  const uint16_t kTable[] = {8, 11, 19, 10, 7, 14, 15, 12};
  for (size_t i = 0; i < 16; ++i) {
    const StepRecord& row6 = bench.Steps[i * 3 + 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(row6.Picture, kTable[i % 8]);
    EXPECT_EQ(PictureOnScreen(row6.Screen), kTable[i % 8]);
    EXPECT_EQ(bench.Steps[i * 3 + 2].Screen, row6.Screen);  // row 7: nothing new
  }
}

// Row 6 met a ninth time in one order runs past the table: nothing is drawn.
TEST(ShowScript, RowSixPastTheTableDrawsNothing) {
  std::vector<ScriptStep> steps;
  for (int visit = 0; visit < 9; ++visit) {
    steps.push_back({0, 5, 15});
    steps.push_back({0, 6, 10});
  }
  ShowFixture bench;
  bench.RunScript(steps);
  const StepRecord& strobe = bench.Steps[16];
  const StepRecord& ninth = bench.Steps[17];
  EXPECT_EQ(bench.Steps[15].Picture, 12);
  EXPECT_EQ(ninth.Picture, strobe.Picture);
  EXPECT_EQ(ninth.Screen, strobe.Screen);
  EXPECT_EQ(ninth.Counter, 9);
}

// Orders 22..41, two rows each: pairs v, v + 1 where the table value is below
// 34, the single picture twice otherwise; the counter goes 1, 0, 1, 0.
TEST(ShowScript, PicturePairs) {
  std::vector<ScriptStep> steps = {{21, 0, 5}};
  for (uint8_t order = 22; order <= 41; ++order) {
    steps.push_back({order, 1});
    steps.push_back({order, 2});
  }
  ShowFixture bench;
  bench.RunScript(steps);
  const uint16_t kFirst[20] = {16, 16, 16, 16, 22, 22, 22, 34, 24, 24,
                               24, 35, 26, 26, 26, 34, 28, 28, 28, 35};
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(22 + i);
    const StepRecord& first = bench.Steps[1 + 2 * i];
    const StepRecord& second = bench.Steps[2 + 2 * i];
    EXPECT_EQ(first.Picture, kFirst[i]);
    EXPECT_EQ(second.Picture, kFirst[i] < 34 ? kFirst[i] + 1 : kFirst[i]);
    EXPECT_EQ(PictureOnScreen(second.Screen), second.Picture);
    EXPECT_EQ(first.Counter, 1);
    EXPECT_EQ(second.Counter, 0);
    EXPECT_NE(first.Background, second.Background);  // the phase flips per picture
  }
}

// An order change picks a new flash colour; it is loaded, flipping the
// phase, except when the new order is 45, 46 or 47. The rows stay put, so
// nothing is drawn.
TEST(ShowScript, OrderChangesLoadExceptInto45To47) {
  const std::vector<ScriptStep> steps = {{43, 0}, {44, 0}, {45, 0}, {46, 0},
                                         {47, 0}, {48, 7}, {50, 7}};
  ShowFixture bench;
  bench.RunScript(steps);
  const bool kLoads[] = {false, true, false, false, false, true, true};
  for (size_t i = 1; i < steps.size(); ++i) {
    SCOPED_TRACE(int{steps[i].Order});
    const StepRecord& before = bench.Steps[i - 1];
    const StepRecord& after = bench.Steps[i];
    const auto index_writes = bench.WritesTo(kIndexPort, before.TraceEnd, after.TraceEnd);
    EXPECT_EQ(index_writes.size(), kLoads[i] ? 1u : 0u);
    EXPECT_EQ(after.Phase != before.Phase, kLoads[i]);
    EXPECT_EQ(after.Picture, 0);
  }
}

// In orders 46 and 47 each new row loads the full palette and dissolves:
// the image in, then index 0, alternately; pixel 0 keeps its colour.
TEST(ShowScript, DissolveAlternates) {
  const std::vector<ScriptStep> steps = {
      {45, 0, 5}, {46, 1, 40}, {46, 2, 40}, {47, 3, 40}, {47, 4, 40}};
  ShowFixture bench;
  bench.RunScript(steps, [] {
    ASSERT_TRUE(HeapAllocate(kFullImageSize, &FullImage));
    for (uint32_t i = 0; i < kFullImageSize; ++i)
      BlockWrite(FullImage, i, static_cast<uint8_t>(i % 200 + 10));
    for (uint32_t i = 0; i < kFullPaletteSize; ++i) BlockWrite(FullPalette, i, 63);
    FrameBufferFill(0, 65536, 0xEE);
  });
  for (size_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const StepRecord& step = bench.Steps[i];
    const bool image_in = i % 2 == 1;
    EXPECT_EQ(step.Counter, image_in ? 1 : 0);
    EXPECT_EQ(step.Screen[0], 0xEE);
    for (uint32_t p = 1; p < 64000; ++p)
      ASSERT_EQ(step.Screen[p], image_in ? p % 200 + 10 : 0) << p;
    const auto data = bench.WritesTo(kDataPort, bench.Steps[i - 1].TraceEnd, step.TraceEnd);
    EXPECT_EQ(data, std::vector<uint8_t>(768, 63));
  }
}

// A key ends the show at once with picture 37, flash colour on black, DAC
// entries 0 and 1 reloaded; the key stays in the buffer.
TEST(ShowScript, KeyEndsWithClosingPicture) {
  ShowFixture bench;
  bench.RunScript({{10, 2, 10}, {10, 3, 50, true}, {11, 0, 50}});
  ASSERT_EQ(bench.Steps.size(), 2u);  // the show ended during the key's step
  const StepRecord& end = bench.Steps.back();
  EXPECT_EQ(end.Picture, 37);
  EXPECT_EQ(end.Background, 0);
  EXPECT_EQ(end.Foreground, 1);
  EXPECT_EQ(PictureOnScreen(end.Screen), 37);
  EXPECT_EQ(end.Screen[37], 1);
  const auto index = bench.WritesTo(kIndexPort, bench.Steps[0].TraceEnd, end.TraceEnd);
  const auto data = bench.WritesTo(kDataPort, bench.Steps[0].TraceEnd, end.TraceEnd);
  ASSERT_FALSE(index.empty());
  EXPECT_EQ(index.back(), 0);
  ASSERT_GE(data.size(), 6u);
  EXPECT_EQ(std::vector<uint8_t>(data.end() - 6, data.end()),
            (std::vector<uint8_t>{0, 0, 0, FlashColour[0], FlashColour[1], FlashColour[2]}));
  EXPECT_TRUE(bench.KeyWaitingAfterShow);
}

// A key seen while row 12 has been drawn already finds no row change in the
// closing step: picture 37 is not drawn and that row's picture stays.
TEST(ShowScript, KeyDuringRowTwelveKeepsThatPicture) {
  ShowFixture bench;
  bench.RunScript({{10, 11, 10}, {10, 12, 10}, {10, 12, 50, true}});
  ASSERT_EQ(bench.Steps.size(), 3u);
  const StepRecord& end = bench.Steps.back();
  EXPECT_NE(end.Picture, 37);
  EXPECT_EQ(end.Picture, bench.Steps[1].Picture);
  EXPECT_EQ(end.Screen, bench.Steps[1].Screen);
}

// Reached by the song, order 63 draws picture 37 at every new row in 0/1,
// and the show ends at row 12. (The phase variables may flip again after a
// drawing: the order-change step of the next pass sees 63 only then.)
TEST(ShowScript, ClosingPictureAtEveryNewRowOfOrder63) {
  ShowFixture bench;
  bench.RunScript({{62, 0}, {63, 10}, {63, 11}});
  ASSERT_EQ(bench.Steps.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bench.Steps[i].Picture, 37);
    EXPECT_EQ(bench.Steps[i].Screen[0], 0);
    EXPECT_EQ(bench.Steps[i].Screen[37], 1);
  }
  const size_t uploads =
      bench.WritesTo(kIndexPort, bench.Steps[0].TraceEnd, bench.Steps[3].TraceEnd).size();
  EXPECT_EQ(uploads, 1u + 3u);  // the order change, then one per closing drawing
}

// Each strobe picture waits for a retrace, then holds for 100 ms: in one
// strobe row the retraces seen come 100 ms (plus the drawing and up to one
// frame of waiting) apart.
TEST(ShowScript, StrobesWaitForARetraceThenHoldAHundredMilliseconds) {
  ShowFixture bench;
  bench.RunScript({{0, 0, 60}});
  std::vector<Time> retraces;
  for (size_t i = 0; i < bench.Steps[0].TraceEnd; ++i) {
    const PortAccess& a = bench.Hooks.Accesses[i];
    if (a.Kind == PortAccessKind::kIn && a.Port == kStatusPort && (a.Value & kRetraceBit))
      retraces.push_back(a.At);
  }
  // The first is the set-up's palette upload; five strobes fit in 600 ms.
  ASSERT_GE(retraces.size(), 1u + 5u);
  for (size_t i = 2; i < retraces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(retraces[i] - retraces[i - 1], 100 * kMillisecond);
    EXPECT_LT(retraces[i] - retraces[i - 1], 122 * kMillisecond);
  }
}

// Orders 42 to 45: a random picture from 30 to 33 on every new row (the
// first step's row is where the script starts, so no new row).
TEST(ShowScript, Orders42To45DrawRandomPictures30To33) {
  std::vector<ScriptStep> steps;
  for (uint8_t order = 42; order <= 45; ++order)
    for (uint8_t row = 0; row < 8; ++row) steps.push_back({order, row, 3});
  ShowFixture bench;
  bench.RunScript(steps);
  std::set<uint16_t> seen;
  EXPECT_EQ(bench.Steps[0].Picture, 0);
  for (size_t i = 1; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const StepRecord& step = bench.Steps[i];
    EXPECT_GE(step.Picture, 30);
    EXPECT_LE(step.Picture, 33);
    EXPECT_EQ(PictureOnScreen(step.Screen), step.Picture);
    seen.insert(step.Picture);
  }
  EXPECT_EQ(seen.size(), 4u);
}

// Orders 56 to 62 draw their entry of the late-picture table on every new
// row; the counter goes 1, 0.
TEST(ShowScript, LatePicturesFromTheirTable) {
  std::vector<ScriptStep> steps = {{55, 7, 5}};
  for (uint8_t order = 56; order <= 62; ++order) {
    steps.push_back({order, 1});
    steps.push_back({order, 2});
  }
  ShowFixture bench;
  bench.RunScript(steps);
  const uint16_t kLate[7] = {34, 35, 36, 34, 35, 36, 34};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(56 + i);
    for (int half = 0; half < 2; ++half) {
      const StepRecord& step = bench.Steps[1 + 2 * i + half];
      EXPECT_EQ(step.Picture, kLate[i]);
      EXPECT_EQ(PictureOnScreen(step.Screen), kLate[i]);
      EXPECT_EQ(step.Counter, half == 0 ? 1 : 0);
    }
  }
}

// Order positions from 64 up belong to no step: rows that would strobe, step,
// pair or draw late pictures at their value less 64 draw nothing.
TEST(ShowScript, OrdersFrom64DrawNothing) {
  const std::vector<ScriptStep> steps = {{64, 0, 20}, {64, 6, 5},  {72, 1, 5},
                                         {86, 2, 5},  {120, 3, 5}, {255, 4, 5}};
  ShowFixture bench;
  bench.RunScript(steps);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(int{steps[i].Order});
    EXPECT_EQ(bench.Steps[i].Picture, 0);
    EXPECT_EQ(PictureOnScreen(bench.Steps[i].Screen), 0);
  }
}

}  // namespace
