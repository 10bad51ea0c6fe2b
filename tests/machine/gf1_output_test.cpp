// What the card puts out: the gain law, pan, clipping, and the gates of the
// reset register and the mix control; and its memory banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gf1_fixture.h"

namespace {

// Voice `voice` holds the sample byte at address 0 (a constant, DC output).
void HoldSample(Gf1Fixture& rig, uint8_t voice, uint16_t volume, uint8_t pan) {
  // The rig must be out of reset here, since voice registers drop writes in reset. This call
  // selects the voice that the register writes below go to. Control 03h stops it, and a stopped
  // voice is still mixed, so its position stays put and the output is one constant level.
  rig.Voice(voice);
  rig.Reg16(0x09, volume);
  rig.Reg8(0x0C, pan);
  rig.SetAddress(0x0A, 0);
  rig.Reg8(0x00, 0x03);
}

TEST(Gf1Output, VolumeFollowsTheChipsGainLaw) {
  struct Case {
    uint16_t volume;
    int32_t left;  // sample 40h (16,384) hard left
  };
  // The top four volume bits are an exponent e and the next eight a mantissa m, for a gain of (256
  // + m) / 512 x 2^(e - 15). F800h gives 384/512, so 16,384 becomes 12,288; A000h gives 1/2 x
  // 2^-5, so 256; 0000h gives a quarter, which ends as 0.
  const Case cases[] = {
      {0xFFF0, 16352}, {0xF800, 12288}, {0xF000, 8192}, {0xE000, 4096},
      {0xA000, 256},   {0x4000, 4},     {0x0000, 0},    {0xF80F, 12288},  // bits 3..0 ignored
  };
  for (const Case& c : cases) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Poke(0, 0x40);
    HoldSample(rig, 0, c.volume, 0);
    rig.RunTo(1);
    EXPECT_EQ(rig.audio.Left(0), c.left) << std::hex << c.volume;
    EXPECT_EQ(rig.audio.Right(0), 0) << std::hex << c.volume;
  }
}

TEST(Gf1Output, PanAttenuatesEachSideInTheLogDomain) {
  struct Case {
    uint8_t pan;
    double left, right;  // of the unpanned level
  };
  // Pan 0 is hard left and 15 hard right. The attenuation is taken off the logarithmic volume, so
  // the 0.5 on the right at pan 7 is one whole exponent step, 256 volume units, less.
  const Case cases[] = {
      {0, 1.0, 0.0}, {1, 0.937, 0.0625}, {7, 0.562, 0.5}, {14, 0.0625, 0.937}, {15, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    Gf1Fixture rig;
    rig.PowerUp();
    rig.Poke(0, 0x7F);
    HoldSample(rig, 0, 0xFFF0, c.pan);
    rig.RunTo(1);
    const double full = 0x7F * 256 * 511.0 / 512;
    EXPECT_NEAR(rig.audio.Left(0) / full, c.left, 0.002) << int(c.pan);
    EXPECT_NEAR(rig.audio.Right(0) / full, c.right, 0.002) << int(c.pan);
  }
}

TEST(Gf1Output, ASideBelowThePanAttenuationIsMuted) {
  Gf1Fixture rig;
  rig.PowerUp();
  rig.Poke(0, 0x7F);
  // Taking 736 from 512 would go below zero; the side must then be silent, not wrap to a loud
  // volume. Even unpanned the level is only 32,512 / 16,384, just under 2, so the right side is
  // checked merely for being above 0.
  HoldSample(rig, 0, 0x2000, 13);  // volume 200h < T[13] = 736 on the left
  rig.RunTo(1);
  EXPECT_EQ(rig.audio.Left(0), 0);
  EXPECT_GT(rig.audio.Right(0), 0);
}

TEST(Gf1Output, AFullScaleMixOfThirtyTwoVoicesClipsWithoutWrapping) {
  for (const uint8_t byte : {uint8_t{0x7F}, uint8_t{0x80}}) {
    Gf1Fixture rig;
    rig.PowerUp(32);
    rig.Poke(0, byte);
    for (uint8_t v = 0; v < 32; ++v) HoldSample(rig, v, 0xFFF0, 7);
    rig.RunTo(4);
    // Pan 7 leaves each side at least about half of a voice's 32,448, so 32 voices sum to over
    // 500,000 either way, far outside 16 bits. The limits are symmetric: the negative one is
    // -32767, not -32768.
    const int16_t expected = byte == 0x7F ? 32767 : -32767;
    for (size_t i = 0; i < rig.audio.Samples.size(); ++i) {
      EXPECT_EQ(rig.audio.Samples[i], expected) << i;
    }
  }
}

TEST(Gf1Output, OnlyActiveVoicesAreMixed) {
  Gf1Fixture rig;
  rig.PowerUp(14);
  rig.Poke(0, 0x40);
  HoldSample(rig, 14, 0xFFF0, 0);  // the fifteenth voice
  rig.RunTo(2);
  EXPECT_EQ(rig.audio.Left(1), 0);
  // The low five bits of CEh hold 14, the active count less one, so voice 14 joins the mix. What
  // was written to it while inactive has been kept, as it sounds without being set up again.
  rig.Reg8(0x0E, 0xCE);
  rig.card.CatchUp(rig.now + kMillisecond);
  EXPECT_EQ(rig.audio.Left(rig.audio.Frames() - 1), 16352);
}

// A voice running at one sample a frame, full volume, hard left, over a ramp
// of distinct bytes.
void PlayRamp(Gf1Fixture& rig) {
  // Halving keeps the bytes within 0 to 7Fh, so no sample is negative. Addresses 0 and 1 both hold
  // 0, so the ramp starts silent and a test must look beyond the first frame.
  for (uint32_t a = 0; a < 256; ++a) rig.Poke(a, static_cast<uint8_t>(a / 2));
  rig.Voice(0);
  rig.Reg16(0x09, 0xFFF0);
  rig.Reg8(0x0C, 0);
  rig.Reg16(0x01, 0x0400);
  rig.SetAddress(0x04, 255u << 9);
  rig.SetAddress(0x0A, 0);
  rig.Reg8(0x00, 0x00);
}

TEST(Gf1Output, TheGatesSilenceTheOutputButOnlyResetHaltsTheVoices) {
  struct Case {
    const char* name;
    uint8_t reset;  // written after leaving reset
    uint8_t mix;
    bool heard;
    bool moves;
  };
  const Case cases[] = {
      {"running with the DAC on", 0x03, 0x00, true, true},
      {"DAC off", 0x01, 0x00, false, true},
      {"line out off", 0x03, 0x02, false, true},
      {"line in off, microphone on", 0x03, 0x05, true, true},
      {"held in reset", 0x00, 0x00, false, false},
  };
  for (const Case& c : cases) {
    Gf1Fixture rig;
    rig.PowerUp();
    // The voice is set up before the gates are written, because in reset its registers would
    // ignore the writes. Time advances only in RunTo, and 100 frames end well short of the ramp's
    // end at 255, so a running voice stands at exactly 100.
    PlayRamp(rig);
    rig.Reg8(0x4C, c.reset);
    rig.Out(0x000, c.mix);
    rig.RunTo(100);
    const bool heard = std::any_of(rig.audio.Samples.begin(), rig.audio.Samples.end(),
                                   [](int16_t s) { return s != 0; });
    EXPECT_EQ(heard, c.heard) << c.name;
    EXPECT_EQ(rig.card.VoicePosition(0), c.moves ? 100u << 9 : 0u) << c.name;
  }
}

TEST(Gf1Output, PowerOnIsSilentAndHeldInReset) {
  Gf1Fixture rig;
  EXPECT_EQ(rig.Read8(0x4C), 0x00);
  for (int v = 0; v < 32; ++v) {
    EXPECT_EQ(rig.card.VoiceControl(v), 0x03);
    EXPECT_EQ(rig.card.RampControl(v), 0x03);
    EXPECT_EQ(rig.card.VoiceVolume(v), 0);
    EXPECT_EQ(rig.card.VoicePosition(v), 0u);
  }
  // Voice registers can't be read in reset, so the run bit is set before the power-on pan (7, the
  // middle) and frequency are read back.
  rig.Reg8(0x4C, 0x01);
  rig.Voice(31);
  EXPECT_EQ(rig.Read8(0x0C), 7);
  EXPECT_EQ(rig.Read16(0x01), 0);
}

TEST(Gf1Output, LeavingResetKeepsOnlyTheRunBit) {
  Gf1Fixture rig;
  const uint8_t writes[] = {0x00, 0x07, 0x07, 0x03, 0x06, 0x07};
  // Each result depends on the state before it. The first 07h arrives in reset and leaves only
  // 01h; the second arrives while running and is stored whole. 06h clears the run bit and the
  // other bits with it, so the last 07h again leaves 01h.
  const uint8_t reads[] = {0x00, 0x01, 0x07, 0x03, 0x00, 0x01};
  for (size_t i = 0; i < std::size(writes); ++i) {
    rig.Reg8(0x4C, writes[i]);
    EXPECT_EQ(rig.Read8(0x4C), reads[i]) << i;
  }
}

TEST(Gf1Output, VoiceRegistersIgnoreAccessesInReset) {
  Gf1Fixture rig;
  rig.PowerUp();
  rig.Voice(3);
  rig.Reg8(0x0C, 0x02);
  EXPECT_EQ(rig.Read8(0x0C), 0x02);
  rig.Reg8(0x4C, 0x00);
  rig.Reg8(0x0C, 0x0B);
  rig.Reg16(0x09, 0x8000);
  EXPECT_EQ(rig.Read8(0x0D), 0x02) << "no read in reset: the latch keeps the pan read before";
  rig.Reg8(0x4C, 0x01);
  // Voice 3 is still selected and its pan has survived the reset; neither the 0Bh nor the 8000h
  // written meanwhile took effect.
  EXPECT_EQ(rig.Read8(0x0C), 0x02);
  EXPECT_EQ(rig.card.VoiceVolume(3), 0);
}

TEST(Gf1Output, MemoryBanksThatAreNotFittedReadOpenBus) {
  struct Case {
    uint32_t kib;
    uint32_t address;
    bool fitted;
  };
  // Each size is tried at its last byte and the one after it. 1,024 KiB has no such next address,
  // as it fills the whole 20-bit space.
  const Case cases[] = {
      {256, 0x3FFFF, true}, {256, 0x40000, false}, {512, 0x7FFFF, true},  {512, 0x80000, false},
      {768, 0xBFFFF, true}, {768, 0xC0000, false}, {1024, 0xFFFFF, true},
  };
  for (const Case& c : cases) {
    Gf1Fixture rig(c.kib);
    rig.Poke(c.address, 0x5A);
    EXPECT_EQ(rig.Peek(c.address), c.fitted ? 0x5A : 0xFF) << c.kib << " " << c.address;
    EXPECT_EQ(rig.card.MemoryByte(c.address), c.fitted ? 0x5A : 0xFF);
  }
}

TEST(Gf1Output, MemoryAddressesWrapAtOneMebibyteWithoutAutoIncrement) {
  Gf1Fixture rig;
  rig.Poke(0x12345, 0x11);
  rig.Reg16(0x43, 0x0007);
  rig.Reg8(0x44, 0xF1);  // only bits 3..0 count: address 10007h
  rig.Out(0x107, 0x22);
  // Both writes go to 10007h, as the address doesn't advance by itself: 33h replaces 22h and
  // 10008h stays 0.
  rig.Out(0x107, 0x33);
  EXPECT_EQ(rig.card.MemoryByte(0x10007), 0x33);
  EXPECT_EQ(rig.card.MemoryByte(0x10008), 0x00);
  EXPECT_EQ(rig.Read8(0x44), 0x01);
  EXPECT_EQ(rig.card.MemoryByte(0x112345), 0x11);
}

TEST(Gf1Output, ClaimsItsTwoPortRanges) {
  Gf1Fixture rig;
  for (uint16_t port : {0x240, 0x24F, 0x340, 0x34F}) EXPECT_TRUE(rig.card.Claims(port)) << port;
  // 300h and 33Fh lie between the two ranges, so a test for one span from 240h to 34Fh would fail
  // here.
  for (uint16_t port : {0x23F, 0x250, 0x300, 0x33F, 0x350}) EXPECT_FALSE(rig.card.Claims(port));
}

}  // namespace
