/*
 * Checks what a mode set leaves in the VGA device: cleared memory, the default palette, the
 * reported mode and the frame size. The memory and palette tests pass a null host and read the
 * device back directly; the frame-size test needs a FrameLog and moves time on with CatchUp.
 * Scribble dirties memory and DAC first, so the values found afterwards must come from the mode
 * set.
 */
#include <gtest/gtest.h>

#include <array>

#include "machine/vga/vga.h"
#include "vga_fixture.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb Entry(const Vga& vga, uint8_t index) {
  Rgb rgb;
  vga.DacEntry(index, rgb.data());
  return rgb;
}

void Scribble(Vga& vga) {
  vga.FillFrameBuffer(0, 65536, 0x5A, 0);
  vga.PutCell(3, 4, 'Q', 0x1F, 0);
  vga.Out(Vga::kPortDacWriteIndex, 0, 0);
  // The index is written once for all 256 entries: the DAC moves to the next entry after every
  // third data byte, and 768 is 256 * 3.
  for (int i = 0; i < 768; ++i) vga.Out(Vga::kPortDacData, 0x11, 0);
}

// Mode 13h clears the whole 64 KiB and loads the BIOS's 256-colour palette.
TEST(VgaModeSet, Mode13hClearsMemoryAndLoadsDefaultPalette) {
  Vga vga(nullptr);
  Scribble(vga);
  vga.SetMode(0x13, 0);
  EXPECT_EQ(vga.Mode(), 0x13);
  for (uint32_t offset : {0u, 63999u, 64000u, 65535u})
    EXPECT_EQ(vga.FrameBufferByte(static_cast<uint16_t>(offset)), 0) << offset;
  // Levels are the DAC's own 0 to 63. From 32 on the cases sample runs of 24 hues: 32, 56 and 80
  // grow paler, and 104 and 176 start the same pattern at lower brightness.
  const struct {
    uint8_t Index;
    Rgb Colour;
  } kCases[] = {
      {0, {0, 0, 0}},          {1, {0, 0, 0x2A}},       {6, {0x2A, 0x15, 0}},
      {7, {0x2A, 0x2A, 0x2A}}, {8, {0x15, 0x15, 0x15}}, {14, {0x3F, 0x3F, 0x15}},
      {15, {63, 63, 63}},      {16, {0, 0, 0}},         {23, {24, 24, 24}},
      {31, {63, 63, 63}},      {32, {0, 0, 63}},        {34, {31, 0, 63}},
      {36, {63, 0, 63}},       {40, {63, 0, 0}},        {44, {63, 63, 0}},
      {48, {0, 63, 0}},        {52, {0, 63, 63}},       {55, {0, 16, 63}},
      {56, {31, 31, 63}},      {80, {45, 45, 63}},      {104, {0, 0, 28}},
      {128, {14, 14, 28}},     {152, {20, 20, 28}},     {176, {0, 0, 16}},
      {200, {8, 8, 16}},       {224, {11, 11, 16}},     {247, {11, 12, 16}},
      {248, {0, 0, 0}},        {255, {0, 0, 0}},
  };
  for (const auto& c : kCases) EXPECT_EQ(Entry(vga, c.Index), c.Colour) << int{c.Index};
}

// Mode 03h fills text memory with 0720h and loads the text colours.
TEST(VgaModeSet, Mode03hBlanksTextAndLoadsTextColours) {
  Vga vga(nullptr);
  vga.SetMode(0x13, 0);
  Scribble(vga);
  vga.SetMode(0x03, 0);
  EXPECT_EQ(vga.Mode(), 0x03);
  EXPECT_EQ(vga.Cell(3, 4), 0x0720);
  EXPECT_EQ(vga.Cell(24, 79), 0x0720);
  // Scribble left 5Ah here, so a text mode set clears the graphics window too.
  EXPECT_EQ(vga.FrameBufferByte(100), 0);
  EXPECT_EQ(Entry(vga, 0x07), (Rgb{0x2A, 0x2A, 0x2A}));
  EXPECT_EQ(Entry(vga, 0x14), (Rgb{0x2A, 0x15, 0}));  // brown, text colour 6
  EXPECT_EQ(Entry(vga, 0x38), (Rgb{0x15, 0x15, 0x15}));
  EXPECT_EQ(Entry(vga, 0x3F), (Rgb{63, 63, 63}));
  EXPECT_EQ(Entry(vga, 0x40), (Rgb{0, 0, 0}));
}

TEST(VgaModeSet, OtherModesAreIgnored) {
  Vga vga(nullptr);
  vga.PutCell(0, 0, 'X', 0x07, 0);
  vga.SetMode(0x12, 0);
  EXPECT_EQ(vga.Mode(), 0x03);
  EXPECT_EQ(vga.Cell(0, 0), 0x0700 | 'X');
}

// The frame size follows the mode: 720x400 text, 320x200 graphics.
TEST(VgaModeSet, FrameSizeFollowsMode) {
  FrameLog log;
  Vga vga(&log);
  const Time first = vga.NextRetraceStart(0);
  vga.CatchUp(first);
  vga.SetMode(0x13, first + 1);
  vga.CatchUp(vga.NextRetraceStart(first));
  ASSERT_EQ(log.Frames.size(), 2u);
  EXPECT_EQ(log.Frames[0].Width, 720);
  EXPECT_EQ(log.Frames[0].Height, 400);
  EXPECT_EQ(log.Frames[1].Width, 320);
  EXPECT_EQ(log.Frames[1].Height, 200);
  // Both screens are blank, so it is the new size that counts as a change.
  EXPECT_TRUE(log.Frames[1].Changed);
}

}  // namespace
