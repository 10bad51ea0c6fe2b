#include <gtest/gtest.h>

#include <array>

#include "machine/vga/vga.h"
#include "vga_fixture.h"

namespace {

std::array<uint8_t, 3> Entry(const Vga& vga, uint8_t index) {
  std::array<uint8_t, 3> rgb;
  vga.DacEntry(index, rgb.data());
  return rgb;
}

using Rgb = std::array<uint8_t, 3>;

// One index write, then red, green, blue per entry; the index moves on after
// every third byte and only the low six bits of each byte count.
TEST(VgaDac, AutoIncrementAndSixBitValues) {
  Vga vga(nullptr);
  vga.Out(Vga::kPortDacWriteIndex, 10, 0);
  for (uint8_t byte : {1, 2, 3, 0x44, 0x85, 0xFF}) vga.Out(Vga::kPortDacData, byte, 0);
  EXPECT_EQ(Entry(vga, 10), (Rgb{1, 2, 3}));
  EXPECT_EQ(Entry(vga, 11), (Rgb{0x04, 0x05, 0x3F}));
  EXPECT_EQ(vga.In(Vga::kPortDacWriteIndex, 0), 12);
}

TEST(VgaDac, IndexWrapsFrom255To0) {
  Vga vga(nullptr);
  vga.Out(Vga::kPortDacWriteIndex, 255, 0);
  for (uint8_t byte : {9, 8, 7, 6, 5, 4}) vga.Out(Vga::kPortDacData, byte, 0);
  EXPECT_EQ(Entry(vga, 255), (Rgb{9, 8, 7}));
  EXPECT_EQ(Entry(vga, 0), (Rgb{6, 5, 4}));
}

// An entry changes only with its third byte; a new index write starts a
// fresh entry, dropping the bytes of an unfinished one.
TEST(VgaDac, EntryStoredOnThirdByteOnly) {
  Vga vga(nullptr);
  const Rgb before = Entry(vga, 3);
  vga.Out(Vga::kPortDacWriteIndex, 3, 0);
  vga.Out(Vga::kPortDacData, 50, 0);
  vga.Out(Vga::kPortDacData, 51, 0);
  EXPECT_EQ(Entry(vga, 3), before);
  vga.Out(Vga::kPortDacWriteIndex, 3, 0);
  for (uint8_t byte : {20, 21, 22}) vga.Out(Vga::kPortDacData, byte, 0);
  EXPECT_EQ(Entry(vga, 3), (Rgb{20, 21, 22}));
}

// A 16-bit write to 3C8h is the index and then the first data byte.
TEST(VgaDac, WordWriteToIndexPortCarriesFirstByte) {
  Vga vga(nullptr);
  vga.Out16(Vga::kPortDacWriteIndex, 0x2A05, 0);
  vga.Out(Vga::kPortDacData, 1, 0);
  vga.Out(Vga::kPortDacData, 2, 0);
  EXPECT_EQ(Entry(vga, 5), (Rgb{0x2A, 1, 2}));
}

TEST(VgaDac, ReadBackThrough3C7h) {
  Vga vga(nullptr);
  vga.Out(Vga::kPortDacWriteIndex, 40, 0);
  for (uint8_t byte : {11, 12, 13, 14, 15, 16}) vga.Out(Vga::kPortDacData, byte, 0);
  vga.Out(Vga::kPortDacReadIndex, 40, 0);
  EXPECT_EQ(vga.In(Vga::kPortDacReadIndex, 0), 3);  // read mode
  for (uint8_t expected : {11, 12, 13, 14, 15, 16})
    EXPECT_EQ(vga.In(Vga::kPortDacData, 0), expected);
}

// The screen shows each 6-bit value widened as (v * 255 + 31) / 63, and a
// DAC change recolours pixels already drawn.
TEST(VgaDac, OutputColoursAndLiveRecolouring) {
  FrameLog log;
  Vga vga(&log);
  vga.SetMode(0x13, 0);
  vga.WriteFrameBuffer(321, 7, 0);
  vga.Out(Vga::kPortDacWriteIndex, 7, 0);
  for (uint8_t byte : {32, 1, 63}) vga.Out(Vga::kPortDacData, byte, 0);
  vga.CatchUp(vga.NextRetraceStart(0));
  ASSERT_EQ(log.Frames.size(), 1u);
  EXPECT_EQ(log.Frames[0].Pixel(1, 1), 0x8204FFu);  // 32 -> 130, 1 -> 4, 63 -> 255
  EXPECT_EQ(log.Frames[0].Pixel(0, 0), 0u);
  vga.Out(Vga::kPortDacWriteIndex, 7, 0);
  for (uint8_t byte : {0, 63, 0}) vga.Out(Vga::kPortDacData, byte, log.Frames[0].At + 1);
  vga.CatchUp(vga.NextRetraceStart(log.Frames[0].At));
  ASSERT_EQ(log.Frames.size(), 2u);
  EXPECT_TRUE(log.Frames[1].Changed);
  EXPECT_EQ(log.Frames[1].Pixel(1, 1), 0x00FF00u);
}

}  // namespace
