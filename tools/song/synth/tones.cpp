// Pitched instruments, made from harmonics so they stay free of aliasing. The
// looping ones hold oscillators whose cycles all fit the loop a whole number
// of times, so the loop joins without a seam; their attack runs into the loop
// on an unchanging spectrum.
#include <algorithm>

#include "song/synth/dsp.h"
#include "song/synth/recipes.h"

namespace song::recipes {
namespace {

using namespace dsp;

// 512 samples per cycle of C-2, 128 of C-4, 64 of C-5.
constexpr double kToneRate = 33488;
constexpr int kC2 = 24, kC4 = 48, kC5 = 60;

// Falls from 1 at t = 0 to exactly 0 at t = end (and stays there), shaped
// like a decay with time constant tau.
double DecayTo(double t, double tau, double end) {
  if (t >= end) return 0;
  double floor = Exp(-end / tau);
  return (Exp(-t / tau) - floor) / (1 - floor);
}

// A bandlimited sawtooth whose upper harmonics are softened by `rolloff`
// (harmonic k also falls by 1 / (1 + (k / rolloff)^2)).
double Saw(double phase, int harmonics, double rolloff) {
  return Harmonics(phase, harmonics,
                   [&](int k) { return 1.0 / (k * (1 + (k / rolloff) * (k / rolloff))); });
}

SynthSample Make(std::vector<double> signal, int native_pitch, double peak) {
  Normalise(signal, peak);
  SynthSample sample;
  sample.Data = ToUnsigned8(signal);
  sample.C2Speed = static_cast<uint32_t>(kToneRate);
  sample.NativePitch = native_pitch;
  return sample;
}

SynthSample Looped(std::vector<double> signal, int native_pitch, int loop_begin) {
  SynthSample sample = Make(std::move(signal), native_pitch, 0.9);
  sample.Loop = true;
  sample.LoopBegin = static_cast<uint32_t>(loop_begin);
  sample.LoopEnd = static_cast<uint32_t>(sample.Data.size());
  return sample;
}

SynthSample OneShot(std::vector<double> signal, int native_pitch, int fade_out) {
  FadeEdges(signal, 4, fade_out);
  return Make(std::move(signal), native_pitch, 0.9);
}

// One chord tone of a pad: a soft sawtooth and a twin one cycle per loop
// higher, so the pair beats slowly; `cycles` cycles per loop of `loop` samples.
double PadTone(int i, int cycles, int loop) {
  double phase = static_cast<double>(i) / loop;
  auto soft = [](int k) { return 1.0 / (k * k); };
  return Harmonics(phase * cycles, 6, soft) + Harmonics(phase * (cycles + 1), 6, soft);
}

// A pad on a chord whose tones make the given cycles per loop; the root makes
// 160 (128 samples each, so the root is C-4), which keeps every tone within a
// few cents of equal temperament.
SynthSample Pad(int third_cycles) {
  constexpr int kLoop = 160 * 128;
  constexpr int kAttack = kLoop / 2;
  std::vector<double> signal(kAttack + kLoop);
  for (size_t i = 0; i < signal.size(); ++i) {
    int n = static_cast<int>(i);
    double chord =
        PadTone(n, 160, kLoop) + 0.8 * PadTone(n, third_cycles, kLoop) +
        0.8 * PadTone(n, 240, kLoop) + 0.45 * PadTone(n, 320, kLoop) +
        0.5 * Harmonics(static_cast<double>(n) * 80 / kLoop, 3, [](int k) { return 1.0 / k; });
    double attack = std::min(1.0, static_cast<double>(n) / 6000);
    signal[i] = chord * (0.5 - 0.5 * Cos(kPi * attack));
  }
  return Looped(signal, kC4, kAttack);
}

}  // namespace

// A plucked bass: bright for a moment, settling on a rounder tone that loops.
SynthSample Bass() {
  constexpr int kCycle = 512;
  constexpr int kAttack = 16 * kCycle;
  constexpr int kLoop = 4 * kCycle;
  constexpr double kAttackEnd = kAttack / kToneRate;
  std::vector<double> signal(kAttack + kLoop);
  for (size_t i = 0; i < signal.size(); ++i) {
    double t = i / kToneRate;
    double phase = static_cast<double>(i) / kCycle;
    double bright = DecayTo(t, 0.05, kAttackEnd);
    double level = 0.65 + 0.35 * DecayTo(t, 0.08, kAttackEnd);
    double tone = (1 - bright) * Saw(phase, 30, 9) + bright * Saw(phase, 30, 30);
    signal[i] = level * (tone + 0.3 * Sin(2 * kPi * phase));
  }
  return Looped(signal, kC2, kAttack);
}

// Two sawtooths 200 and 201 cycles per loop (about 9 cents apart), with a
// brighter first tenth of a second.
SynthSample Lead() {
  constexpr int kLoop = 200 * 64;
  constexpr double kLoopSeconds = kLoop / kToneRate;
  std::vector<double> signal(2 * kLoop);
  for (size_t i = 0; i < signal.size(); ++i) {
    double t = i / kToneRate;
    double phase = static_cast<double>(i) / kLoop;
    double bright = DecayTo(t, 0.04, kLoopSeconds);
    double rolloff = 8 + 12 * bright;
    double tone = Saw(phase * 200, 14, rolloff) + 0.6 * Saw(phase * 201, 14, rolloff);
    double attack = std::min(1.0, t / 0.008);
    signal[i] = tone * (0.5 - 0.5 * Cos(kPi * attack));
  }
  return Looped(signal, kC5, kLoop);
}

// A square-ish pluck whose harmonics die away faster the higher they are.
SynthSample Pluck() {
  int n = static_cast<int>(0.5 * kToneRate);
  std::vector<double> signal(n);
  for (int i = 0; i < n; ++i) {
    double t = i / kToneRate;
    double phase = i / 64.0;
    double tone = Harmonics(phase, 16, [&](int k) {
      double odd = k % 2 ? 1.0 : 0.35;
      return odd / k * Exp(-t * (1 + 0.7 * (k - 1)) / 0.25);
    });
    signal[i] = tone * Exp(-t / 0.16);
  }
  return OneShot(signal, kC5, 800);
}

namespace {

// A chord hit on C-4: root, third, fifth and octave. The equal-tempered
// thirds and fifth are 2^(3/12), 2^(4/12) and 2^(7/12).
SynthSample ChordHit(double third) {
  int n = static_cast<int>(0.55 * kToneRate);
  std::vector<double> signal(n);
  constexpr double kRoot = 1.0 / 128;  // cycles per sample
  const double ratios[] = {1.0, third, 1.49830707687668149, 2.0};
  for (int i = 0; i < n; ++i) {
    double t = i / kToneRate;
    double rolloff = 4 + 16 * Exp(-t / 0.06);
    double chord = 0;
    for (double ratio : ratios) {
      chord += Saw(i * kRoot * ratio, 10, rolloff) + Saw(i * kRoot * ratio * 1.004, 10, rolloff);
    }
    signal[i] = chord * Exp(-t / 0.18);
  }
  return OneShot(signal, kC4, 1000);
}

}  // namespace

SynthSample Stab() { return ChordHit(1.18920711500272107); }
SynthSample StabMajor() { return ChordHit(1.25992104989487316); }

SynthSample PadMinor() { return Pad(190); }
SynthSample PadMajor() { return Pad(202); }

}  // namespace song::recipes
