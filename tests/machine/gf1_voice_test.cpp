// A voice's wave: pitch, boundaries, loops, interpolation and the mix of
// stopped voices.
#include <gtest/gtest.h>

#include "gf1_fixture.h"

namespace {

constexpr uint32_t Fixed(uint32_t address, uint32_t fraction = 0) {
  return address << 9 | fraction;
}

// The chip's gain at volume FFF0h: 511/512, rounded down.
constexpr int32_t AtFullVolume(int32_t sample) { return (sample * 511) >> 9; }

// One voice at full volume hard left (left gain 511/512, right muted).
void FullLeft(Gf1Fixture& rig, uint8_t voice) {
  rig.Voice(voice);
  rig.Reg16(0x09, 0xFFF0);
  rig.Reg8(0x0C, 0);
}

TEST(Gf1Voice, AKnownFrequencyControlGivesItsPitch) {
  // A square wave of 32 samples per cycle, looping; the loop end points at a
  // copy of the first sample, as players store it.
  Gf1Fixture rig;
  rig.PowerUp(16);
  for (uint32_t a = 0; a <= 32; ++a) rig.Poke(a, a % 32 < 16 ? 0x60 : 0xA0);
  FullLeft(rig, 0);
  rig.SetAddress(0x02, 0);
  rig.SetAddress(0x04, Fixed(32));
  const uint16_t fc = 0x0700;  // 1.75 samples a frame
  rig.Reg16(0x01, fc);
  rig.Reg8(0x00, 0x08);
  rig.RunTo(38587);  // one second less half a frame
  int rising = 0;
  for (size_t f = 1; f < rig.audio.Frames(); ++f) {
    rising += rig.audio.Left(f - 1) < 0 && rig.audio.Left(f) >= 0;
  }
  // FC x 617,400 / (1024 x voices) samples a second, 32 samples a cycle.
  const double hz = fc * 617400.0 / (1024 * 16) / 32;
  EXPECT_NEAR(rising, hz, 1.0);
  EXPECT_EQ(rig.audio.Right(100), 0);
}

struct WaveCase {
  const char* name;
  uint8_t control;
  uint8_t ramp_control;
  uint16_t fc;
  uint32_t start, end, position;  // 20.9 fixed point
  int frames;
  uint32_t expected_position;
  uint8_t expected_control;
};

TEST(Gf1Voice, BoundariesLoopsAndStops) {
  const WaveCase cases[] = {
      {"one-shot lands on end and goes on", 0x00, 0x03, 0x0400, Fixed(0x200), Fixed(0x205),
       Fixed(0x200), 5, Fixed(0x205), 0x00},
      {"one-shot stops at its last in-range position", 0x00, 0x03, 0x0400, Fixed(0x200),
       Fixed(0x205), Fixed(0x200), 6, Fixed(0x205), 0x01},
      {"one-shot backward stops at start", 0x40, 0x03, 0x0400, Fixed(0x202), Fixed(0x210),
       Fixed(0x206), 9, Fixed(0x202), 0x41},
      {"loop keeps the overshoot", 0x08, 0x03, 0x0900, Fixed(0x202), Fixed(0x207),
       Fixed(0x206, 0x180), 1, Fixed(0x204), 0x08},
      {"backward loop keeps the overshoot", 0x48, 0x03, 0x0900, Fixed(0x202), Fixed(0x207),
       Fixed(0x203), 1, Fixed(0x205, 0x180), 0x48},
      {"bidirectional loop reflects and turns", 0x18, 0x03, 0x0900, Fixed(0x202), Fixed(0x207),
       Fixed(0x206, 0x180), 1, 2 * Fixed(0x207) - Fixed(0x209), 0x58},
      {"bidirectional loop turns back at start", 0x58, 0x03, 0x0900, Fixed(0x202), Fixed(0x207),
       Fixed(0x203), 1, 2 * Fixed(0x202) - (Fixed(0x203) - 0x480), 0x18},
      {"rollover plays past the end", 0x00, 0x07, 0x0400, Fixed(0x200), Fixed(0x205), Fixed(0x200),
       8, Fixed(0x208), 0x00},
      {"frequency bit 0 is ignored", 0x00, 0x03, 0x0401, Fixed(0x200), Fixed(0x300), Fixed(0x200),
       4, Fixed(0x204), 0x00},
      {"a stopped voice does not move", 0x02, 0x03, 0x0400, Fixed(0x200), Fixed(0x300),
       Fixed(0x200), 4, Fixed(0x200), 0x02},
      {"positions wrap at 1 MiB", 0x00, 0x07, 0x0800, Fixed(0), Fixed(0xFFFFF), Fixed(0xFFFFF), 2,
       Fixed(3), 0x00},
      {"a one-shot at rest beyond its end stops", 0x00, 0x03, 0x0000, Fixed(0x200), Fixed(0x205),
       Fixed(0x208), 1, Fixed(0x208), 0x01},
      {"a loop at rest beyond its end wraps", 0x08, 0x03, 0x0000, Fixed(0x202), Fixed(0x207),
       Fixed(0x208), 3, Fixed(0x203), 0x08},
      {"wave IRQ is raised at the boundary", 0x28, 0x03, 0x0900, Fixed(0x202), Fixed(0x207),
       Fixed(0x206, 0x180), 1, Fixed(0x204), 0xA8},
  };
  for (const WaveCase& c : cases) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Voice(5);
    rig.Reg16(0x01, c.fc);
    rig.SetAddress(0x02, c.start);
    rig.SetAddress(0x04, c.end);
    rig.SetAddress(0x0A, c.position);
    rig.Reg8(0x0D, c.ramp_control);
    rig.Reg8(0x00, c.control);
    rig.RunTo(static_cast<uint64_t>(c.frames));
    EXPECT_EQ(rig.card.VoicePosition(5), c.expected_position) << c.name;
    EXPECT_EQ(rig.card.VoiceControl(5), c.expected_control) << c.name;
    EXPECT_EQ(rig.Read8(0x00), c.expected_control) << c.name;
  }
}

TEST(Gf1Voice, StartAndEndKeepOnlyFourFractionBits) {
  Gf1Fixture rig;
  rig.PowerUp();
  rig.Voice(2);
  rig.SetAddress(0x02, Fixed(0x1234, 0x1FF));
  rig.SetAddress(0x04, Fixed(0xABCDE, 0x1FF));
  rig.SetAddress(0x0A, Fixed(0xFEDCB, 0x1FF));
  EXPECT_EQ(rig.Read16(0x02), 0x1234 >> 7);
  EXPECT_EQ(rig.Read16(0x03), ((0x1234 & 0x7F) << 9) | 0x1E0);
  EXPECT_EQ(rig.Read16(0x04), 0xABCDE >> 7);
  EXPECT_EQ(rig.Read16(0x05), ((0xABCDE & 0x7F) << 9) | 0x1E0);
  EXPECT_EQ(rig.card.VoicePosition(2), Fixed(0xFEDCB, 0x1FF));
}

TEST(Gf1Voice, InterpolatesBetweenFloorAndTheNextByteAtAnySpeed) {
  struct Case {
    uint32_t fraction;  // 9 bits; the top 8 weigh
    uint16_t fc;
    int32_t expected;  // (a (256 - f) + b f) at gain 511/512
  };
  // Byte 0x40 at 0x100, 0x80 (-128) at 0x101, 0x7F at 0x102.
  const Case cases[] = {
      {0x000, 0x0000, 64 * 256},
      {0x080, 0x0000, 64 * 192 - 128 * 64},
      {0x181, 0x0000, 64 * 64 - 128 * 192},
      {0x080, 0x0C00, 64 * 192 - 128 * 64},
  };
  for (const Case& c : cases) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Poke(0x100, 0x40);
    rig.Poke(0x101, 0x80);
    rig.Poke(0x102, 0x7F);
    FullLeft(rig, 0);
    rig.Reg16(0x01, c.fc);
    rig.SetAddress(0x02, Fixed(0x100));
    rig.SetAddress(0x04, Fixed(0x200));
    rig.SetAddress(0x0A, Fixed(0x100, c.fraction));
    rig.Reg8(0x00, 0x00);
    rig.RunTo(1);
    EXPECT_EQ(rig.audio.Left(0), AtFullVolume(c.expected)) << c.fraction;
  }
}

TEST(Gf1Voice, StoppedVoicesAreStillMixed) {
  // A one-shot that ends between two bytes keeps sounding its sample there,
  // including the weight of the byte behind the end.
  Gf1Fixture rig;
  rig.PowerUp();
  rig.Poke(0x10, 0x20);
  rig.Poke(0x11, 0x40);
  FullLeft(rig, 1);
  rig.Reg16(0x01, 0x0400);
  rig.SetAddress(0x02, Fixed(0x0E));
  rig.SetAddress(0x04, Fixed(0x10, 0x100));
  rig.SetAddress(0x0A, Fixed(0x0F, 0x100));
  rig.Reg8(0x00, 0x00);
  rig.RunTo(10);
  EXPECT_EQ(rig.card.VoiceControl(1), 0x01);
  EXPECT_EQ(rig.card.VoicePosition(1), Fixed(0x10, 0x100));
  const int32_t held = AtFullVolume(0x20 * 128 + 0x40 * 128);
  EXPECT_EQ(rig.audio.Left(9), held);
  EXPECT_EQ(rig.audio.Left(5), held);
}

TEST(Gf1Voice, SixteenBitVoicesReadLittleEndianWordsInTheirBank) {
  Gf1Fixture rig;
  rig.PowerUp();
  // Word address 0x40010 lies at byte (0x40000 | 0x10 << 1) = 0x40020.
  rig.Poke(0x40020, 0x34);
  rig.Poke(0x40021, 0x12);
  FullLeft(rig, 0);
  rig.SetAddress(0x0A, Fixed(0x40010));
  rig.SetAddress(0x04, Fixed(0x40100));
  rig.Reg8(0x00, 0x04);
  rig.RunTo(1);
  EXPECT_EQ(rig.audio.Left(0), AtFullVolume(0x1234));
}

}  // namespace
