#include <gtest/gtest.h>

#include "machine/vga/vga.h"
#include "vga_fixture.h"

namespace {

class VgaFrames : public ::testing::Test {
 protected:
  VgaFrames() : vga_(&log_) { vga_.SetMode(0x13, 0); }
  // Runs to the next retrace start and returns the frame handed there.
  const FrameLog::Kept& NextFrame() {
    now_ = vga_.NextRetraceStart(now_);
    vga_.CatchUp(now_);
    return log_.Frames.back();
  }
  FrameLog log_;
  Vga vga_;
  Time now_ = 0;
};

// A frame shows memory as it stood at its retrace start: a write made one
// picosecond later belongs to the next frame.
TEST_F(VgaFrames, CatchUpThenChange) {
  const Time retrace = vga_.NextRetraceStart(0);
  vga_.WriteFrameBuffer(0, 15, retrace - 1);
  vga_.WriteFrameBuffer(1, 15, retrace + 1);
  ASSERT_EQ(log_.Frames.size(), 1u);
  EXPECT_EQ(log_.Frames[0].Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(log_.Frames[0].Pixel(1, 0), 0u);
  now_ = retrace;
  EXPECT_EQ(NextFrame().Pixel(1, 0), 0xFFFFFFu);
}

// Unchanged frames are handed over with Changed false and the same pixels,
// also when a change was undone within the frame.
TEST_F(VgaFrames, ChangeTracking) {
  vga_.WriteFrameBuffer(320 * 199 + 319, 4, 0);
  const auto first = NextFrame();
  EXPECT_TRUE(first.Changed);
  EXPECT_EQ(first.Pixel(319, 199), 0xAA0000u);
  const auto idle = NextFrame();
  EXPECT_FALSE(idle.Changed);
  EXPECT_EQ(idle.Pixels, first.Pixels);
  vga_.WriteFrameBuffer(5, 9, now_ + 1);
  vga_.WriteFrameBuffer(5, 0, now_ + 2);
  EXPECT_FALSE(NextFrame().Changed);
  vga_.FillFrameBuffer(640, 320, 2, now_ + 1);
  const auto filled = NextFrame();
  EXPECT_TRUE(filled.Changed);
  EXPECT_EQ(filled.Pixel(0, 2), 0x00AA00u);
  EXPECT_EQ(filled.Pixel(319, 2), 0x00AA00u);
  EXPECT_EQ(filled.Pixel(0, 3), 0u);
}

// The picture last shown is kept by its colours, all 256 of them here: two
// pixels trading places, or a colour changed in the DAC, is a change; the
// same colours again are not.
TEST_F(VgaFrames, EveryColourOfAFullPaletteIsCompared) {
  for (uint32_t i = 0; i < 256; ++i) vga_.WriteFrameBuffer(i, static_cast<uint8_t>(i), 0);
  EXPECT_TRUE(NextFrame().Changed);
  EXPECT_FALSE(NextFrame().Changed);
  vga_.WriteFrameBuffer(1, 2, now_ + 1);
  vga_.WriteFrameBuffer(2, 1, now_ + 1);
  EXPECT_TRUE(NextFrame().Changed);
  vga_.Out(Vga::kPortDacWriteIndex, 200, now_ + 1);
  for (uint8_t byte : {1, 2, 3}) vga_.Out(Vga::kPortDacData, byte, now_ + 1);
  const auto recoloured = NextFrame();
  EXPECT_TRUE(recoloured.Changed);
  EXPECT_EQ(recoloured.Pixel(200, 0), 0x04080Cu);
  vga_.WriteFrameBuffer(1, 1, now_ + 1);
  vga_.WriteFrameBuffer(2, 2, now_ + 1);
  EXPECT_TRUE(NextFrame().Changed);
  vga_.WriteFrameBuffer(1, 1, now_ + 1);
  EXPECT_FALSE(NextFrame().Changed);
}

// Offsets 64,000 to 65,535 are kept but never shown.
TEST_F(VgaFrames, OffsetsPastTheScreenAreInvisible) {
  const auto before = NextFrame();
  vga_.FillFrameBuffer(64000, 1536, 15, now_ + 1);
  vga_.WriteFrameBuffer(65535, 14, now_ + 2);
  const auto after = NextFrame();
  EXPECT_FALSE(after.Changed);
  EXPECT_EQ(after.Pixels, before.Pixels);
  EXPECT_EQ(vga_.FrameBufferByte(64000), 15);
  EXPECT_EQ(vga_.FrameBufferByte(65535), 14);
}

// A fill running past offset 65,535 stops there.
TEST_F(VgaFrames, FillPastTheEndIsDropped) {
  vga_.FillFrameBuffer(65530, 100, 7, 0);
  EXPECT_EQ(vga_.FrameBufferByte(65529), 0);
  EXPECT_EQ(vga_.FrameBufferByte(65535), 7);
  EXPECT_EQ(vga_.FrameBufferByte(0), 0);
  vga_.FillFrameBuffer(70000, 5, 7, 0);
  EXPECT_EQ(vga_.FrameBufferByte(4), 0);
}

// The pixel mask at 3C6h is applied before the DAC.
TEST_F(VgaFrames, PixelMask) {
  vga_.WriteFrameBuffer(0, 0x0F, 0);
  vga_.Out(Vga::kPortPixelMask, 0x07, 0);
  EXPECT_EQ(NextFrame().Pixel(0, 0), 0xAAAAAAu);  // index 7
}

// Writes in text mode go to the graphics window, which text mode never shows.
TEST(VgaTextModeFrames, GraphicsWritesDoNotShow) {
  FrameLog log;
  Vga vga(&log);
  Time now = vga.NextRetraceStart(0);
  vga.CatchUp(now);
  vga.FillFrameBuffer(0, 64000, 15, now + 1);
  now = vga.NextRetraceStart(now);
  vga.CatchUp(now);
  ASSERT_EQ(log.Frames.size(), 2u);
  EXPECT_FALSE(log.Frames[1].Changed);
}

// A frame is flagged changed only where a pixel shows another colour: not
// for an index swapped for another of the same colour, nor for a colour no
// pixel shows. The same for a host that takes mode 13h as indices and for one
// that reads its pixels, which get the picture as it shows.
TEST(VgaIndexedFrames, OnlyAVisibleChangeIsAChange) {
  for (const bool draws : {false, true}) {
    SCOPED_TRACE(draws ? "a host that reads the pixels" : "a host that takes indices");
    FrameLog log;
    log.KeepPixels = draws;
    log.DrawsIndexed = draws;
    Vga vga(&log);
    Time now = 0;
    vga.SetMode(Vga::kModeGraphics, now);
    auto set_colour = [&](uint8_t index, uint8_t level) {
      vga.Out(Vga::kPortDacWriteIndex, index, now + 1);
      for (int channel = 0; channel < 3; ++channel) vga.Out(Vga::kPortDacData, level, now + 1);
    };
    auto next_changed = [&] {
      now = vga.NextRetraceStart(now);
      vga.CatchUp(now);
      return log.Frames.back().Changed;
    };
    set_colour(200, 9);
    set_colour(201, 9);  // the same colour as 200
    next_changed();
    const struct {
      const char* Step;
      uint16_t Offset;  // a pixel written, unless past the screen
      uint8_t Index;
      int Colour;  // a DAC entry set to a new level, or -1
      bool Changed;
    } steps[] = {
        {"the last pixel", 63999, 200, -1, true},
        {"the same colour by another index", 63999, 201, -1, false},
        {"a pixel inside a word", 12345, 201, -1, true},
        {"the first pixel", 0, 200, -1, true},
        {"a colour no pixel shows", 65535, 0, 7, false},
        {"a colour pixels show", 65535, 0, 201, true},
    };
    for (const auto& step : steps) {
      if (step.Offset < 64000) vga.WriteFrameBuffer(step.Offset, step.Index, now + 1);
      if (step.Colour >= 0) set_colour(static_cast<uint8_t>(step.Colour), 30);
      EXPECT_EQ(next_changed(), step.Changed) << step.Step;
      if (!draws) continue;
      uint8_t rgb[3];
      for (const int offset : {0, 12345, 63999}) {
        vga.DacEntry(vga.FrameBufferByte(static_cast<uint16_t>(offset)), rgb);
        const uint32_t shows = static_cast<uint32_t>(rgb[0] * 255 / 63) << 16 |
                               static_cast<uint32_t>(rgb[1] * 255 / 63) << 8 |
                               static_cast<uint32_t>(rgb[2] * 255 / 63);
        EXPECT_EQ(log.Frames.back().Pixel(offset % 320, offset / 320), shows)
            << step.Step << ", pixel " << offset;
      }
    }
  }
}

}  // namespace
