#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "hosts/window/real_time/audio_ring.h"
#include "hosts/window/real_time/sound_consumer.h"
#include "hosts/window/real_time/sound_producer.h"
#include "hosts/window/real_time/sound_steering.h"
#include "hosts/window/real_time/steered_clock.h"
#include "hosts/window/real_time/wall_clock.h"

namespace {

// Frames whose two channels count up from `first` and down from it.
std::vector<int16_t> Counting(int first, size_t frames) {
  std::vector<int16_t> stereo(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    stereo[2 * i] = static_cast<int16_t>(first + static_cast<int>(i));
    stereo[2 * i + 1] = static_cast<int16_t>(-first - static_cast<int>(i));
  }
  return stereo;
}

TEST(AudioRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
  AudioRing ring(6);  // rounds up to 8 frames
  ASSERT_EQ(ring.Capacity(), 8u);
  EXPECT_EQ(ring.Write(Counting(0, 5).data(), 5), 5u);
  std::vector<int16_t> out(2 * 8);
  EXPECT_EQ(ring.Read(out.data(), 4), 4u);
  EXPECT_EQ(ring.Write(Counting(5, 9).data(), 9), 7u);  // 1 left + 7 new fill all 8
  EXPECT_EQ(ring.Fill(), 8u);
  EXPECT_EQ(ring.Read(out.data(), 8), 8u);
  const std::vector<int16_t> expected = Counting(4, 8);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ring.Read(out.data(), 1), 0u);
  EXPECT_EQ(ring.Write(Counting(0, 3).data(), 3), 3u);
  EXPECT_EQ(ring.Discard(2), 2u);
  EXPECT_EQ(ring.Read(out.data(), 8), 1u);
  EXPECT_EQ(out[0], 2);
}

// The device's thread and the machine's at once: every frame arrives, once,
// in order (run under the sanitizers, this also shows the hand-over is sound).
TEST(AudioRing, OneWriterAndOneReaderOnTwoThreads) {
  AudioRing ring(64);
  constexpr int kFrames = 200000;
  std::thread writer([&ring] {
    int next = 0;
    while (next < kFrames) {
      const size_t chunk = std::min<size_t>(1 + next % 37, kFrames - next);
      const std::vector<int16_t> frames = Counting(next, chunk);
      next += static_cast<int>(ring.Write(frames.data(), chunk));
    }
  });
  int expected = 0;
  bool in_order = true;
  std::vector<int16_t> out(2 * 23);
  while (expected < kFrames) {
    const size_t got = ring.Read(out.data(), 1 + expected % 23);
    for (size_t i = 0; i < got; ++i, ++expected) {
      in_order = in_order && out[2 * i] == static_cast<int16_t>(expected) &&
                 out[2 * i + 1] == static_cast<int16_t>(-expected);
    }
  }
  writer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(ring.Fill(), 0u);
}

TEST(SoundConsumer, SilentUntilTheTargetThenPlaysAndStartsOverAfterRunningDry) {
  AudioRing ring(64);
  SoundConsumer consumer(ring, 8);
  std::vector<int16_t> out(2 * 4, 99);
  // It starts at the target and half a read, 10 frames here.
  ring.Write(Counting(1, 9).data(), 9);
  consumer.Fill(out.data(), 4);
  EXPECT_EQ(out, std::vector<int16_t>(8, 0));
  EXPECT_EQ(ring.Fill(), 9u);
  ring.Write(Counting(10, 3).data(), 3);  // 12: the 2 oldest are dropped on starting
  consumer.Fill(out.data(), 4);
  EXPECT_EQ(out, Counting(3, 4));
  consumer.Fill(out.data(), 4);
  consumer.Fill(out.data(), 4);  // 2 left: dry, the rest silence
  EXPECT_EQ(out, (std::vector<int16_t>{11, -11, 12, -12, 0, 0, 0, 0}));
  EXPECT_EQ(consumer.Underruns(), 1u);
  ring.Write(Counting(50, 3).data(), 3);
  consumer.Fill(out.data(), 4);  // waiting for the target again, not counted twice
  EXPECT_EQ(out, std::vector<int16_t>(8, 0));
  EXPECT_EQ(consumer.Underruns(), 1u);
}

// A steady full-scale tone through pause and volume: each change ramps over
// one read, with no step between frames larger than the ramp's, and a paused
// consumer leaves the ring as it is.
TEST(SoundConsumer, PauseAndVolumeRampOverOneReadAndPauseKeepsTheRing) {
  constexpr size_t kRead = 100;
  constexpr int16_t kLevel = 10000;
  AudioRing ring(4096);
  SoundConsumer consumer(ring, kRead);
  const std::vector<int16_t> steady(2 * 2 * kRead, kLevel);
  std::vector<int16_t> heard;
  auto read = [&] {
    // Kept at the consumer's start level, the target and half a read.
    if (ring.Fill() < kRead * 3 / 2) ring.Write(steady.data(), kRead * 3 / 2 - ring.Fill());
    std::vector<int16_t> out(2 * kRead);
    consumer.Fill(out.data(), kRead);
    heard.insert(heard.end(), out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(read().back(), kLevel);
  consumer.SetVolume(0.5);
  EXPECT_EQ(read().back(), kLevel / 2);
  EXPECT_EQ(read().front(), kLevel / 2);
  consumer.SetPaused(true);
  EXPECT_EQ(read().back(), 0);  // faded out over this read
  EXPECT_EQ(read(), std::vector<int16_t>(2 * kRead, 0));
  EXPECT_EQ(ring.Fill(), kRead * 3 / 2) << "a paused read took from the ring";
  consumer.SetPaused(false);
  EXPECT_EQ(read().back(), kLevel / 2);  // back up to the volume
  consumer.SetVolume(0);
  EXPECT_EQ(read().back(), 0);
  int most_step = 0;
  for (size_t i = 2; i < heard.size(); i += 2)
    most_step = std::max(most_step, std::abs(heard[i] - heard[i - 2]));
  EXPECT_LE(most_step, kLevel / static_cast<int>(kRead) + 1) << "a click";
}

TEST(SoundSteering, ResamplingTakesSmallStraysAndPacingLargeOnes) {
  struct Case {
    double StrayMs;
    Steering Expected;
  };
  const Case cases[] = {
      {0.0, {0, 0}},          {-1.0, {0, 0}},
      {2.5, {0.0005, 0}},      // halfway up the resampling ramp
      {4.0, {0.001, 0}},       // resampling at its largest, pacing not yet
      {-6.0, {-0.001, 0.01}},  // a device running fast: the machine runs faster
      {8.0, {0.001, -0.02}},  {400.0, {0.001, -0.02}},
  };
  for (const Case& c : cases) {
    const Steering got = Steer(c.StrayMs);
    EXPECT_NEAR(got.Resample, c.Expected.Resample, 1e-12) << c.StrayMs;
    EXPECT_NEAR(got.Pace, c.Expected.Pace, 1e-12) << c.StrayMs;
  }
}

// After a stall the machine catches up in a burst; the ring takes it only up
// to a ceiling, so that the sound does not stay behind by the burst.
TEST(SoundProducer, ABurstFillsTheRingOnlyToItsCeiling) {
  AudioRing ring(48000);
  SoundProducer producer(ring, 48000, 1152, nullptr);
  const std::vector<int16_t> tenth(2 * 4800, 500);
  producer.Audio(tenth.data(), 4800, 48000);  // at the device's rate: frame for frame
  const size_t ceiling = 1152 + 48 * static_cast<size_t>(SoundProducer::kCeilingMs);
  EXPECT_EQ(ring.Fill(), ceiling);
  EXPECT_EQ(producer.Report().DroppedFrames, 4800 - ceiling);
  producer.Audio(tenth.data(), 4800, 48000);
  EXPECT_EQ(ring.Fill(), ceiling);
  EXPECT_EQ(producer.Report().DroppedFrames, 2 * 4800 - ceiling);
  // Silence left out loses nothing that would be heard: counted apart.
  const std::vector<int16_t> quiet(2 * 4800, 0);
  producer.Audio(quiet.data(), 4800, 48000);
  EXPECT_EQ(producer.Report().DroppedFrames, 2 * 4800 - ceiling);
  EXPECT_EQ(producer.Report().DroppedSilentFrames, 4800u);
}

// A wall clock that moves only when told to.
class FakeClock : public WallClock {
 public:
  Time Now() override { return now_; }
  void SleepUntil(Time wall) override { now_ = std::max(now_, wall); }
  void Advance(Time by) { now_ += by; }

 private:
  Time now_ = 3 * kSecond;
};

TEST(SteeredClock, RunsAtTheSkewedRateWithoutJumping) {
  FakeClock real;
  SteeredClock clock(real);
  EXPECT_EQ(clock.Now(), 3 * kSecond);
  real.Advance(kSecond);
  clock.SetSkew(-0.01);
  EXPECT_EQ(clock.Now(), 4 * kSecond);
  real.Advance(kSecond);
  EXPECT_EQ(clock.Now(), 4 * kSecond + 990 * kMillisecond);
  clock.SleepUntil(5 * kSecond + 980 * kMillisecond);
  EXPECT_EQ(real.Now(), 6 * kSecond);  // 990 ms more of this clock is 1 s of the real one
  clock.SetSkew(0);
  real.Advance(kSecond);
  EXPECT_EQ(clock.Now(), 6 * kSecond + 980 * kMillisecond);
}

// The machine and a device whose clock is off by `device_error`, over a minute
// of the wall clock: the machine writes the card's frames in 4 ms pieces of
// its own time (paced by the steered clock), the device takes 10 ms at a time.
struct Playback {
  SoundProducer::Figures Figures;
  uint64_t Underruns = 0;
  Steering Last;
  double MachineSeconds = 0;  // how far the machine got in the minute
};

Playback PlayAMinute(double device_error) {
  constexpr double kCardRate = 41160, kDeviceRate = 48000;
  constexpr size_t kTarget = 1152, kDeviceChunk = 480;  // 24 ms and 10 ms
  FakeClock wall;
  SteeredClock paced(wall);
  AudioRing ring(12000);
  SoundProducer producer(ring, kDeviceRate, kTarget, &paced);
  SoundConsumer consumer(ring, kTarget);
  std::vector<int16_t> out(2 * kDeviceChunk);
  const Time start = wall.Now();
  const Time machine_start = paced.Now();
  Time next_piece = 0;
  uint64_t card_frames = 0;
  double next_device = 0;
  for (Time t = 0; t < 60 * kSecond; t += 100 * kMicrosecond) {
    wall.Advance(100 * kMicrosecond);
    const Time machine = paced.Now() - machine_start;
    if (machine >= next_piece) {
      next_piece += 4 * kMillisecond;
      const auto due = static_cast<uint64_t>(static_cast<double>(machine) * kCardRate / kSecond);
      std::vector<int16_t> piece(2 * (due - card_frames), 1000);
      producer.Audio(piece.data(), due - card_frames, kCardRate);
      card_frames = due;
    }
    if (static_cast<double>(wall.Now() - start) >= next_device) {
      next_device += 10.0 * kMillisecond / (1 + device_error);
      consumer.Fill(out.data(), kDeviceChunk);
    }
  }
  return {producer.Report(), consumer.Underruns(), producer.Steered(),
          static_cast<double>(paced.Now() - machine_start) / kSecond};
}

TEST(SoundSteering, HoldsTheLatencyForDevicesRunningOffTheWallClock) {
  for (double error : {0.0, 0.0003, -0.0003, -0.012, 0.015}) {
    SCOPED_TRACE(error);
    const Playback run = PlayAMinute(error);
    EXPECT_EQ(run.Underruns, 0u);
    EXPECT_EQ(run.Figures.DroppedFrames, 0u);
    // Fill after each piece, in ms at 48 kHz: steady around the 24 ms target.
    EXPECT_GT(run.Figures.FillMin / 48.0, 10.0);
    EXPECT_LT(run.Figures.FillMax / 48.0, 40.0);
    EXPECT_LE(std::abs(run.Figures.Most.Resample), 0.001);
    EXPECT_LE(std::abs(run.Figures.Least.Resample), 0.001);
    if (std::abs(error) < 0.001) {
      // A real device's clock: the machine keeps to the wall clock.
      EXPECT_EQ(run.Figures.Least.Pace, 0);
      EXPECT_EQ(run.Figures.Most.Pace, 0);
      EXPECT_NEAR(run.MachineSeconds, 60.0, 0.005);
    } else {
      // A device far off: the machine follows it, the sound is not bent further.
      EXPECT_NEAR(run.Last.Pace, error + (error > 0 ? -0.001 : 0.001), 0.002);
      EXPECT_NEAR(run.MachineSeconds, 60.0 * (1 + error), 0.15);
    }
  }
}

}  // namespace
