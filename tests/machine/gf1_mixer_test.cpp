// The card's mixer against the chip's rule taken literally: every frame, every
// voice's interpolated sample times its gains, summed and clipped, then each
// voice steps its wave and its ramp. Voices in random states (loops, stops,
// ramps at every interval, rollover, IRQs, 16-bit data, the top of memory)
// must give the same output, frame for frame, however the output is
// collected and whichever voice a port access brings up to date.
#include "machine/gf1/gf1_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "gf1_fixture.h"
#include "machine/gf1/gf1_memory.h"
#include "machine/gf1/gf1_mix_kernel.h"
#include "machine/gf1/gf1_voice_step.h"

namespace {

constexpr int kVoices = 16;

// The rule, one frame at a time, over the same memory the card holds.
class ReferenceChip {
 public:
  std::array<gf1::Voice, kVoices> Voices{};
  std::vector<uint8_t> Memory = std::vector<uint8_t>(gf1::kAddressSpace);
  uint32_t FrameCounter = 0;

  void Write(int voice, uint8_t reg, uint16_t value) { Voices[voice].Write(reg, value); }

  // Output of one frame, then every voice moves on.
  std::array<int16_t, 2> Frame() {
    int32_t left = 0, right = 0;
    for (int v = 0; v < kVoices; ++v) {
      gf1::Voice& voice = Voices[v];
      const int32_t sample = gf1::InterpolatedSample(voice, Memory.data());
      const gf1::VoiceGains gains = gf1::GainsOf(voice.Volume, voice.Pan);
      left += gf1::Scaled(sample, gains.Left);
      right += gf1::Scaled(sample, gains.Right);
      if (voice.WaveRunning() || (voice.Control & gf1::kIrqEnable)) voice.StepWave();
      const uint32_t phase = ~static_cast<uint32_t>(v);
      if (voice.RampRunning() && ((FrameCounter ^ phase) & voice.RampIntervalMask()) == 0) {
        voice.StepRamp();
      }
    }
    ++FrameCounter;
    return {Clip(left), Clip(right)};
  }

 private:
  static int16_t Clip(int32_t sum) { return static_cast<int16_t>(std::clamp(sum, -32767, 32767)); }
};

// Sets a register on both the card and the reference.
class TwinRig {
 public:
  Gf1Fixture Rig;
  ReferenceChip Reference;

  TwinRig() { Rig.PowerUp(kVoices); }

  void Poke(uint32_t address, uint8_t value) {
    Rig.Poke(address, value);
    Reference.Memory[address] = value;
  }
  void Reg8(int voice, uint8_t reg, uint8_t value) {
    Rig.Voice(static_cast<uint8_t>(voice));
    Rig.Reg8(reg, value);
    Reference.Write(voice, reg, value);
  }
  void Reg16(int voice, uint8_t reg, uint16_t value) {
    Rig.Voice(static_cast<uint8_t>(voice));
    Rig.Reg16(reg, value);
    Reference.Write(voice, reg, value);
  }
  void Address(int voice, uint8_t high_reg, uint32_t fixed_20_9) {
    Reg16(voice, high_reg, static_cast<uint16_t>(fixed_20_9 >> 16));
    Reg16(voice, static_cast<uint8_t>(high_reg + 1), static_cast<uint16_t>(fixed_20_9));
  }
};

// A voice somewhere in the chip's state space, biased towards the cases that
// have their own paths: at rest, silent, hard panned, near its bounds.
void RandomVoice(TwinRig& twin, int v, std::mt19937& random) {
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const uint32_t region = pick(4) == 0 ? 0xFFC00u : pick(8) * 0x400u;
  const uint32_t start = (region + pick(1024)) << 9 | pick(16) << 5;
  const uint32_t end = start + ((1 + pick(pick(2) ? 40 : 600)) << 9) + (pick(16) << 5);
  const uint32_t position = start + pick(end - start + 4096) - 2048;
  const uint16_t fcs[] = {0,      1,      0x0400, 0x00C8,
                          0x0733, 0x2400, 0xFFFE, static_cast<uint16_t>(pick(0x3000))};
  const uint16_t volumes[] = {0, 0x0100, 0x8000, 0xFFF0, static_cast<uint16_t>(random())};
  twin.Reg16(v, 0x01, fcs[pick(8)]);
  twin.Address(v, 0x02, start & gf1::kPositionMask);
  twin.Address(v, 0x04, end & gf1::kPositionMask);
  twin.Address(v, 0x0A, position & gf1::kPositionMask);
  twin.Reg16(v, 0x09, volumes[pick(5)]);
  twin.Reg8(v, 0x0C, static_cast<uint8_t>(pick(3) == 0 ? pick(2) * 15 : pick(16)));
  twin.Reg8(v, 0x06, static_cast<uint8_t>(pick(256)));
  twin.Reg8(v, 0x07, static_cast<uint8_t>(pick(256)));
  twin.Reg8(v, 0x08, static_cast<uint8_t>(pick(256)));
  // Stop bits often set; IRQ enable now and then; every other bit at random.
  const uint8_t ramp_stop = pick(2) ? 0x03 : 0x00;
  twin.Reg8(v, 0x0D,
            static_cast<uint8_t>((pick(256) & 0x5C & (pick(4) ? 0xDF : 0xFF)) | ramp_stop));
  const uint8_t wave_stop = pick(3) == 0 ? static_cast<uint8_t>(1 + pick(3)) : 0;
  twin.Reg8(v, 0x00, static_cast<uint8_t>((pick(256) & (pick(6) ? 0x5C : 0x7C)) | wave_stop));
}

TEST(Gf1Mixer, EveryFrameAsTheChipRuleGivesIt) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    TwinRig twin;
    for (uint32_t a = 0; a < 0x2400; ++a) twin.Poke(a, static_cast<uint8_t>(random()));
    for (uint32_t a = 0xFFC00; a < gf1::kAddressSpace; ++a) {
      twin.Poke(a, static_cast<uint8_t>(random()));
    }
    for (int v = 0; v < kVoices; ++v) RandomVoice(twin, v, random);
    // Collected in uneven pieces or not at all, with a voice reprogrammed, a
    // register read or a memory byte changed between some.
    uint64_t frames = 0;
    std::vector<int16_t> expected;
    auto run_reference_to = [&](uint64_t end) {
      while (expected.size() < 2 * end) {
        const auto frame = twin.Reference.Frame();
        expected.insert(expected.end(), frame.begin(), frame.end());
      }
    };
    while (frames < 6000) {
      frames += 1 + random() % 700;
      run_reference_to(frames);
      twin.Rig.now = Gf1Fixture::TimeOfFrame(frames, kVoices);
      if (random() % 2) twin.Rig.card.CatchUp(twin.Rig.now);
      const int v = static_cast<int>(random() % kVoices);
      switch (random() % 4) {
        case 0:
          RandomVoice(twin, v, random);
          break;
        case 1:
          // The ramp control byte first: read as a poll reads it, before
          // anything else has brought the voice up to date.
          twin.Rig.Voice(static_cast<uint8_t>(v));
          EXPECT_EQ(twin.Rig.Read8(0x0D), twin.Reference.Voices[v].Read(0x0D)) << seed;
          EXPECT_EQ(twin.Rig.Read16(0x0A), twin.Reference.Voices[v].Read(0x0A)) << seed;
          break;
        case 2:
          // A byte the voice is playing, or the one after it.
          twin.Poke(((twin.Reference.Voices[v].Position >> 9) + random() % 2) & 0xFFFFF,
                    static_cast<uint8_t>(random()));
          break;
        default:
          break;
      }
    }
    twin.Rig.RunTo(frames);
    ASSERT_EQ(twin.Rig.audio.Samples.size(), expected.size());
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), twin.Rig.audio.Samples.begin());
    EXPECT_EQ(mismatch.first, expected.end()) << "seed " << seed << ", first difference at frame "
                                              << (mismatch.first - expected.begin()) / 2;
    for (int v = 0; v < kVoices; ++v) {
      EXPECT_EQ(twin.Rig.card.VoicePosition(v), twin.Reference.Voices[v].Position) << seed;
      EXPECT_EQ(twin.Rig.card.VoiceControl(v), twin.Reference.Voices[v].Control) << seed;
      EXPECT_EQ(twin.Rig.card.VoiceVolume(v) >> 4, twin.Reference.Voices[v].Volume) << seed;
    }
  }
}

// A driver polls the ramp control byte while a ramp runs; the card mixes the
// voice only once the byte may have changed, so each poll, frame by frame,
// must still see the byte of that very frame.
TEST(Gf1Mixer, APollSeesTheRampControlByteOfItsFrame) {
  struct Ramp {
    uint8_t Rate;  // interval bits and step
    uint8_t Start, End;
    uint16_t Volume;
    uint8_t Control;
  };
  const Ramp ramps[] = {
      {0x3F, 0x04, 0xD0, 0x0400, 0x00},                 // fast, up
      {0x1F, 0x04, 0xD0, 0xD000, gf1::kDirectionDown},  // slow, down
      {0x41, 0x20, 0x28, 0x2000, 0x00},                 // every 8 frames
      {0x85, 0x10, 0x30, 0x1000, 0x00},                 // every 64 frames
      {0x3F, 0x80, 0x90, 0x8000, gf1::kLoop},           // loops, never stops
      {0x3F, 0x80, 0x90, 0x8000, gf1::kLoop | gf1::kBidirectional},
      {0x00, 0x10, 0x20, 0x1800, 0x00},  // no step: runs for ever
      {0x3F, 0x10, 0x20, 0x3000, 0x00},  // beyond its bound already
  };
  for (const int v : {0, 5}) {  // slow ramps step on frames set by the voice
    for (const Ramp& ramp : ramps) {
      TwinRig twin;
      twin.Reg8(v, 0x00, gf1::kHalted);
      twin.Reg8(v, 0x06, ramp.Rate);
      twin.Reg8(v, 0x07, ramp.Start);
      twin.Reg8(v, 0x08, ramp.End);
      twin.Reg16(v, 0x09, ramp.Volume);
      twin.Reg8(v, 0x0D, ramp.Control);
      uint64_t frames = 0;
      for (int poll = 0; poll < 1500; ++poll) {
        if (poll == 700) {  // the same ramp once more, with what the card knew before
          twin.Reg16(v, 0x09, ramp.Volume);
          twin.Reg8(v, 0x0D, ramp.Control);
        }
        frames += 1 + poll % 2;
        while (twin.Reference.FrameCounter < frames) twin.Reference.Frame();
        twin.Rig.now = Gf1Fixture::TimeOfFrame(frames, kVoices);
        twin.Rig.Voice(static_cast<uint8_t>(v));
        ASSERT_EQ(twin.Rig.Read8(0x0D), twin.Reference.Voices[v].Read(0x0D))
            << "voice " << v << ", rate " << int{ramp.Rate} << ", frame " << frames;
      }
      twin.Rig.Voice(static_cast<uint8_t>(v));
      EXPECT_EQ(twin.Rig.Read16(0x09), twin.Reference.Voices[v].Read(0x09));
    }
  }
}

// How long a poll may go on seeing the same ramp control byte, against the
// ramp stepped frame by frame: every direction, interval and bound, loops,
// interrupts, starts beyond a bound and volumes that wrap.
TEST(Gf1Mixer, TheRampControlByteHoldsAsLongAsTheRampSays) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    gf1::Voice voice;
    voice.RampRate = static_cast<uint8_t>(random());
    voice.RampStart = static_cast<uint8_t>(random());
    voice.RampEnd = static_cast<uint8_t>(random());
    voice.Volume = static_cast<uint16_t>(random() % 4096);
    voice.RampControl = static_cast<uint8_t>(random() & 0xFC);  // running
    const int index = static_cast<int>(random() % 32);
    const auto counter = static_cast<uint32_t>(random());
    const uint64_t most = 1 + random() % 9000;
    uint64_t expected = most;
    gf1::Voice stepped = voice;
    for (uint64_t frame = 0; frame < most; ++frame) {
      if (((counter + frame) ^ ~static_cast<uint32_t>(index)) & voice.RampIntervalMask()) continue;
      stepped.StepRamp();
      if (stepped.RampControl != voice.RampControl) {
        expected = frame;
        break;
      }
    }
    EXPECT_EQ(gf1::FramesBeforeRampControlChanges(voice, index, counter, most), expected) << trial;
  }
}

TEST(Gf1Mixer, TheVectorStretchMatchesThePortableOne) {
  std::mt19937 random(7);
  std::vector<uint8_t> memory(gf1::kAddressSpace + gf1::CardMemory::kMirrorBytes);
  for (uint8_t& byte : memory) byte = static_cast<uint8_t>(random());
  std::copy_n(memory.begin(), gf1::CardMemory::kMirrorBytes,
              memory.end() - gf1::CardMemory::kMirrorBytes);
  for (int trial = 0; trial < 200; ++trial) {
    const int frames = static_cast<int>(random() % 300);
    // Steps below two samples a frame, which the vector form fetches in one
    // load, and faster ones.
    const uint32_t fastest = trial % 3 == 0 ? 0x8000 : 1100;
    const int32_t step = static_cast<int32_t>(random() % fastest) * (trial % 2 ? -1 : 1);
    // The positions stay inside the address space, as in any quiet stretch.
    const int64_t span = static_cast<int64_t>(frames) * step;
    const int64_t low = std::max<int64_t>(0, -span);
    const int64_t high = std::min<int64_t>(gf1::kPositionMask, gf1::kPositionMask - span);
    const auto position = static_cast<uint32_t>(low + random() % (high - low + 1));
    const gf1::VoiceGains gains =
        gf1::GainsOf(static_cast<uint16_t>(random() % 4096), static_cast<uint8_t>(random() % 16));
    std::vector<int32_t> left(frames, 5), right(frames, -5);
    std::vector<int32_t> left_scalar = left, right_scalar = right;
    const gf1::Stretch stretch{position, step, frames};
    gf1::AddEightBitStretch(memory.data(), stretch, gains, left.data(), right.data());
    gf1::AddEightBitStretchScalar(memory.data(), stretch, gains, left_scalar.data(),
                                  right_scalar.data());
    EXPECT_EQ(left, left_scalar) << trial;
    EXPECT_EQ(right, right_scalar) << trial;
    // The same stretch under a ramp that steps every frame, from a volume
    // where it stays within 0..4095, through the pan's muting of a side.
    const int32_t widest = std::min(63, 4095 / std::max(frames, 1));
    const int32_t delta = static_cast<int32_t>(random() % (2 * widest + 1)) - widest;
    const int32_t reach = std::abs(delta) * frames;
    const int32_t volume =
        (delta < 0 ? reach : 0) + static_cast<int32_t>(random() % (4096 - reach));
    const auto pan = static_cast<uint8_t>(random() % 16);
    const gf1::RampGains ramp{volume, delta, gf1::LeftAttenuation(pan), gf1::RightAttenuation(pan)};
    gf1::AddEightBitRampStretch(memory.data(), stretch, ramp, left.data(), right.data());
    gf1::AddEightBitRampStretchScalar(memory.data(), stretch, ramp, left_scalar.data(),
                                      right_scalar.data());
    EXPECT_EQ(left, left_scalar) << "ramp " << trial;
    EXPECT_EQ(right, right_scalar) << "ramp " << trial;
  }
}

TEST(Gf1Mixer, ClippingStopsAtFullScaleOnBothSides) {
  std::mt19937 random(3);
  for (const int frames : {0, 1, 7, 8, 9, 64, 259}) {
    std::vector<int32_t> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
      left[i] = static_cast<int32_t>(random() % 140000) - 70000;
      right[i] = static_cast<int32_t>(random() % 140000) - 70000;
    }
    const int32_t steady_left = static_cast<int32_t>(random() % 2000) - 1000;
    const int32_t steady_right = static_cast<int32_t>(random() % 2000) - 1000;
    std::vector<int16_t> out(2 * frames), expected(2 * frames);
    for (int i = 0; i < frames; ++i) {
      expected[2 * i] = static_cast<int16_t>(std::clamp(left[i] + steady_left, -32767, 32767));
      expected[2 * i + 1] =
          static_cast<int16_t>(std::clamp(right[i] + steady_right, -32767, 32767));
    }
    gf1::ClipSums(left.data(), right.data(), steady_left, steady_right, frames, out.data());
    EXPECT_EQ(out, expected) << frames;
    EXPECT_EQ(left, std::vector<int32_t>(frames)) << "the sums start again from zero";
    EXPECT_EQ(right, std::vector<int32_t>(frames));
  }
}

}  // namespace
