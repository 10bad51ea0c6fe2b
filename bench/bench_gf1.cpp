// The card's mixer: 16 running voices, as the show plays them. Reports frames
// rendered per host second, and the share of a core that one second of output
// (38,587.5 frames) takes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "machine/gf1/gf1.h"
#include "machine/host_hooks.h"
#include "machine/time.h"

namespace {

constexpr uint16_t kBase = 0x240;

class DiscardAudio : public HostHooks {
 public:
  void Audio(const int16_t* stereo, size_t frames, double) override {
    benchmark::DoNotOptimize(stereo);
    benchmark::DoNotOptimize(frames);
  }
};

void Reg8(Gf1& card, uint8_t reg, uint8_t value) {
  card.Out(kBase + 0x103, reg, 0);
  card.Out(kBase + 0x105, value, 0);
}
void Reg16(Gf1& card, uint8_t reg, uint16_t value) {
  card.Out(kBase + 0x103, reg, 0);
  card.Out16(kBase + 0x104, value, 0);
}
void Address(Gf1& card, uint8_t high_reg, uint32_t address) {
  Reg16(card, high_reg, static_cast<uint16_t>(address >> 7));
  Reg16(card, static_cast<uint8_t>(high_reg + 1), static_cast<uint16_t>(address << 9));
}

// Sixteen looping voices over 64 KiB of noise-like data, at different
// pitches and pans; half of them ramping their volume up and down at
// `ramp_rate` (the ramp rate register), the other half at a steady volume.
void StartSixteenVoices(Gf1& card, uint8_t ramp_rate) {
  Reg8(card, 0x4C, 0x01);
  Reg8(card, 0x4C, 0x03);
  card.Out(kBase, 0x01, 0);
  Reg8(card, 0x0E, 0xCF);
  uint32_t seed = 12345;
  for (uint32_t a = 0; a < 65536; ++a) {
    seed = seed * 1103515245 + 12345;
    Reg16(card, 0x43, static_cast<uint16_t>(a));
    Reg8(card, 0x44, 0);
    card.Out(kBase + 0x107, static_cast<uint8_t>(seed >> 16), 0);
  }
  for (uint8_t v = 0; v < 16; ++v) {
    card.Out(kBase + 0x102, v, 0);
    Reg16(card, 0x01, static_cast<uint16_t>(0x0300 + v * 0x0111));
    Address(card, 0x02, v * 4096u);
    Address(card, 0x04, v * 4096u + 3000 + v * 50);
    Address(card, 0x0A, v * 4096u);
    Reg16(card, 0x09, 0xC000);
    Reg8(card, 0x0C, static_cast<uint8_t>(v % 16));
    Reg8(card, 0x07, 0x40);
    Reg8(card, 0x08, 0xD0);
    Reg8(card, 0x06, v % 2 ? ramp_rate : 0x01);
    Reg8(card, 0x0D, v % 2 ? 0x18 : 0x03);
    Reg8(card, 0x00, 0x08);
  }
}

// range(0): the ramp rate register of the ramping voices: one step every 8
// frames (41h), or every frame (01h), as a volume slide's ramps run.
void BM_MixSixteenVoices(benchmark::State& state) {
  DiscardAudio hooks;
  Gf1 card(kBase, 1024, &hooks);
  StartSixteenVoices(card, static_cast<uint8_t>(state.range(0)));
  const uint64_t start = card.FramesRendered();
  Time now = 0;
  for (auto _ : state) {
    now += 10 * kMillisecond;
    card.CatchUp(now);
  }
  const auto frames = static_cast<double>(card.FramesRendered() - start);
  state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  // Host seconds per second of output, in percent.
  state.counters["percent_of_a_core"] = benchmark::Counter(
      frames / 38587.5 / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixSixteenVoices)->Arg(0x41)->Arg(0x01);

}  // namespace

BENCHMARK_MAIN();
