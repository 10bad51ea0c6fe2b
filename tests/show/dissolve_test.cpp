#include <gtest/gtest.h>

#include <vector>

#include "machine/costs.h"
#include "show/dissolve_register.h"
#include "show_fixture.h"

namespace {

constexpr uint8_t kBefore = 0xEE;

uint8_t ImageByte(uint32_t offset) { return static_cast<uint8_t>(offset % 251 + 1); }

void MakeImage() {
  ASSERT_TRUE(HeapAllocate(kFullImageSize, &FullImage));
  for (uint32_t i = 0; i < kFullImageSize; ++i) BlockWrite(FullImage, i, ImageByte(i));
}

// Image in: pixels 1..63,999 become the image, pixel 0 keeps its colour and
// the invisible offsets, which the image has no pixel for, get the colour.
// Colour out: everything but pixel 0 becomes the colour.
TEST(Dissolve, WritesEveryOffsetButZero) {
  ShowFixture bench;
  std::vector<uint8_t> after_image;
  bench.Run([&] {
    MakeImage();
    FrameBufferFill(0, 65536, kBefore);
    Dissolve(FullImage, 1, 9);
    after_image = bench.Screen();
    Dissolve(FullImage, 0, 0);
  });
  const auto after_colour = bench.Screen();
  EXPECT_EQ(after_image[0], kBefore);
  EXPECT_EQ(after_colour[0], kBefore);
  for (uint32_t i = 1; i < 65536; ++i) {
    ASSERT_EQ(after_image[i], i < 64000 ? ImageByte(i) : 9) << i;
    ASSERT_EQ(after_colour[i], 0) << i;
  }
}

// The run is stopped after the first and after the second frame-buffer write
// (each costs the same, and nothing else in a dissolve costs machine time):
// the first offset is 45, the second row 3, column 145.
TEST(Dissolve, FirstOffsets) {
  for (int writes : {1, 2}) {
    MachineConfig config;
    config.StopAt = writes * costs::kFrameBufferByte - costs::kFrameBufferByte / 2;
    ShowFixture bench(config);
    bench.Run([] { Dissolve(MemoryBlock{nullptr, 0}, 0, 7); });
    std::vector<uint32_t> written;
    const auto screen = bench.Screen();
    for (uint32_t i = 0; i < screen.size(); ++i)
      if (screen[i] != 0) written.push_back(i);
    const std::vector<uint32_t> kFirst = {45, 3 * 320 + 145};
    EXPECT_EQ(written, std::vector<uint32_t>(kFirst.begin(), kFirst.begin() + writes));
  }
}

// A second call starts over from the same offsets: stopped after its second
// write, only offsets 45 and 1,105 carry its colour.
TEST(Dissolve, SameOrderEveryCall) {
  MachineConfig config;
  config.StopAt =
      costs::kFlagChange + 65537 * costs::kFrameBufferByte + costs::kFrameBufferByte / 2;
  ShowFixture bench(config);
  bench.Run([] {
    DisableInterrupts();
    Dissolve(MemoryBlock{nullptr, 0}, 0, 1);
    Dissolve(MemoryBlock{nullptr, 0}, 0, 2);
  });
  const auto screen = bench.Screen();
  std::vector<uint32_t> second;
  for (uint32_t i = 0; i < screen.size(); ++i)
    if (screen[i] == 2) second.push_back(i);
  EXPECT_EQ(second, (std::vector<uint32_t>{45, 1105}));
}

// The table form is the register's sixteen steps for every state, so its
// sequence from 1 is the register's: of maximal length, every offset but 0
// once in the first 65,535 pixel steps, and the 65,536th back at 45.
TEST(Dissolve, TablesStepAsTheRegister) {
  for (uint32_t state = 0; state < 65536; ++state) {
    uint16_t serial = static_cast<uint16_t>(state);
    for (int shift = 0; shift < 16; ++shift) serial = StepDissolveRegister(serial);
    ASSERT_EQ(StepDissolveRegister16(static_cast<uint16_t>(state)), serial) << state;
  }
  std::vector<bool> seen(65536, false);
  uint16_t state = 1;
  for (uint32_t step = 0; step < 65535; ++step) {
    state = StepDissolveRegister16(state);
    ASSERT_FALSE(seen[state]) << step;
    seen[state] = true;
  }
  EXPECT_FALSE(seen[0]);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(StepDissolveRegister16(state), 45);
}

}  // namespace
