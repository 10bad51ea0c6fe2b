// Volume ramps in card time: their length, where they end, their status bits.
#include <gtest/gtest.h>

#include "gf1_fixture.h"

namespace {

// The bounds are fixed at 04h and DFh, the top eight bits of 12-bit volumes 040h and DF0h; from
// and ends_at hold the volume shifted left by 4.
struct RampCase {
  uint8_t rate;
  uint16_t from;    // register 09h
  uint8_t control;  // 00h up, 40h down
  int steps;        // updates before the one that stops
  uint16_t ends_at;
};

// From DFh to 04h and back at 15 voices, as measured on the chip.
TEST(Gf1Ramp, DurationAndEndOfTheDriversRamps) {
  // A step that would pass the bound isn't taken, so a ramp ends short of it. Down at 63: DF0h
  // (3,568) less 55 x 63 is 103, or 067h; one more step would give 40, below 040h (64), so the
  // volume stays at 067h.
  const RampCase cases[] = {
      {63, 0xDF00, 0x40, 55, 0x0670},
      {31, 0xDF00, 0x40, 113, 0x0410},
      {63, 0x0400, 0x00, 55, 0xDC90},
      {31, 0x0400, 0x00, 113, 0xDEF0},
  };
  for (const RampCase& c : cases) {
    Gf1Fixture rig;
    rig.PowerUp(15);
    rig.Voice(4);
    rig.Reg16(0x09, c.from);
    rig.Reg8(0x07, 0x04);
    rig.Reg8(0x08, 0xDF);
    rig.Reg8(0x06, c.rate);
    // The control write starts the ramp, so volume, bounds and rate have to be in place first.
    rig.Reg8(0x0D, c.control);
    const uint64_t last_step = static_cast<uint64_t>(c.steps);
    rig.RunTo(last_step);
    EXPECT_EQ(rig.card.VoiceVolume(4), c.ends_at) << int(c.rate);
    EXPECT_EQ(rig.Read8(0x0D), c.control) << "still running after the last step";
    rig.RunTo(last_step + 1);
    EXPECT_EQ(rig.Read8(0x0D), c.control | 0x01) << "stopped on the next frame";
    EXPECT_EQ(rig.card.VoiceVolume(4), c.ends_at);
    // The low four bits, which aren't part of the volume, read back as ones.
    EXPECT_EQ(rig.Read16(0x09), c.ends_at | 0x000F);
    rig.RunTo(last_step + 100);
    EXPECT_EQ(rig.card.VoiceVolume(4), c.ends_at);
  }
}

TEST(Gf1Ramp, StartedBeyondItsBoundStopsAtOnceUnchanged) {
  for (const uint8_t control : {uint8_t{0x00}, uint8_t{0x40}}) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Voice(0);
    // Up starts at E00h, above the end DF0h; down starts at 300h, below the start 400h.
    rig.Reg16(0x09, control ? 0x3000 : 0xE000);
    rig.Reg8(0x07, 0x40);
    rig.Reg8(0x08, 0xDF);
    rig.Reg8(0x06, 63);
    rig.Reg8(0x0D, control);
    rig.RunTo(1);
    EXPECT_EQ(rig.card.RampControl(0), control | 0x01);
    EXPECT_EQ(rig.card.VoiceVolume(0), control ? 0x3000 : 0xE000);
  }
}

TEST(Gf1Ramp, SlowRatesStepOnceEveryInterval) {
  struct Case {
    uint8_t rate;
    int interval;
  };
  // The top two rate bits choose the interval, 8 to their power in frames; the low six are the
  // step, 5 in each case. In 512 frames 45h makes 64 steps, from 100h to 240h.
  for (const Case c : {Case{0x05, 1}, Case{0x45, 8}, Case{0x85, 64}, Case{0xC5, 512}}) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Voice(9);
    rig.Reg16(0x09, 0x1000);
    rig.Reg8(0x07, 0x00);
    rig.Reg8(0x08, 0xFF);
    rig.Reg8(0x06, c.rate);
    rig.Reg8(0x0D, 0x00);
    const uint64_t frames = 512;
    rig.RunTo(frames);
    const int steps = static_cast<int>(frames) / c.interval;
    EXPECT_EQ(rig.card.VoiceVolume(9), (0x100 + 5 * steps) << 4) << int(c.rate);
  }
}

TEST(Gf1Ramp, LoopingRampsWrapOrReflect) {
  struct Case {
    uint8_t control;
    uint16_t expected;  // 12-bit volume after one update
    uint8_t expected_control;
  };
  // 4FCh + 63 crosses the end 500h by 3Bh.
  for (const Case c : {Case{0x08, 0x43B, 0x08}, Case{0x18, 0x4C5, 0x58}}) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Voice(1);
    rig.Reg16(0x09, 0x4FC0);
    rig.Reg8(0x07, 0x40);
    rig.Reg8(0x08, 0x50);
    rig.Reg8(0x06, 63);
    rig.Reg8(0x0D, c.control);
    rig.RunTo(1);
    EXPECT_EQ(rig.card.VoiceVolume(1), c.expected << 4);
    EXPECT_EQ(rig.card.RampControl(1), c.expected_control);
  }
}

TEST(Gf1Ramp, ARampUnderflowingZeroWrapsToLoudLikeTheChip) {
  Gf1Fixture rig;
  rig.PowerUp();
  rig.Voice(0);
  rig.Reg16(0x09, 0x0300);
  rig.Reg8(0x07, 0x00);
  rig.Reg8(0x08, 0xDF);
  rig.Reg8(0x06, 63);
  rig.Reg8(0x0D, 0x40);
  rig.RunTo(1);
  // 030h - 63 is -15, which is FF1h in 12 bits. That isn't below the start 000h, so the ramp
  // doesn't see a bound and keeps running.
  EXPECT_EQ(rig.card.VoiceVolume(0), 0xFF10);
  EXPECT_EQ(rig.card.RampControl(0), 0x40);
}

TEST(Gf1Ramp, ReadsAreTakenWhenTheRegisterIsSelected) {
  Gf1Fixture rig;
  rig.PowerUp(15);
  rig.Voice(4);
  rig.Reg16(0x09, 0xDF00);
  rig.Reg8(0x07, 0x04);
  rig.Reg8(0x08, 0xDF);
  rig.Reg8(0x06, 63);
  rig.Reg8(0x0D, 0x40);
  rig.Out(0x103, 0x8D);
  // At rate 63 this ramp stops on frame 56, so by now the live status is 41h; only a new select
  // fetches it.
  rig.RunTo(200);
  EXPECT_EQ(rig.In(0x105), 0x40) << "the stale value, latched at the select";
  rig.Out(0x103, 0x8D);
  EXPECT_EQ(rig.In(0x105), 0x41);
}

}  // namespace
