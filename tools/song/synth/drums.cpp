// Drums and effects: one-shot samples that start and end on the centre line.
#include <array>

#include "song/synth/dsp.h"
#include "song/synth/recipes.h"

namespace song::recipes {
namespace {

using namespace dsp;

constexpr double kDrumRate = 22050;
// Cymbals need the higher rate for their top end.
constexpr double kCymbalRate = 33488;

// Drops the fraction: 0.08 s at 33488 Hz is 2679.04, so 2679 samples.
int Samples(double seconds, double rate) { return static_cast<int>(seconds * rate); }

// Shared last stage of the sounds here. The level is set before the fades, which only scale down,
// so nothing rises past `peak` afterwards; the conversion to bytes comes last. Loop keeps its
// default of false, so the sample plays once.
SynthSample Finish(std::vector<double> signal, double rate, double peak, int fade_out,
                   int native_pitch = 48) {
  Normalise(signal, peak);
  FadeEdges(signal, 8, fade_out);
  SynthSample sample;
  sample.Data = ToUnsigned8(signal);
  sample.C2Speed = static_cast<uint32_t>(rate);
  sample.NativePitch = native_pitch;
  return sample;
}

// A bank of detuned square waves, the metallic core of a hat or cymbal.
double Metal(double t) {
  // The frequencies share no simple ratio, so the mix has no clear pitch. Six waves of +1 or -1
  // divided by 6 stay within -1..1: four up and two down give 0.33.
  constexpr std::array<double, 6> kHz = {547, 733, 911, 1097, 1389, 1621};
  double sum = 0;
  for (double hz : kHz) sum += Sin(2 * kPi * hz * t) > 0 ? 1 : -1;
  return sum / 6;
}

// Two filters in series cut twice as steeply below `cutoff` as one would. They and the noise keep
// state, so they live outside the loop and take the samples in order.
std::vector<double> Cymbal(double seconds, double decay, double cutoff, uint32_t seed) {
  int n = Samples(seconds, kCymbalRate);
  std::vector<double> signal(n);
  Noise noise(seed);
  Filter first(Filter::Kind::kHighPass, kCymbalRate, 0.7);
  Filter second(Filter::Kind::kHighPass, kCymbalRate, 0.7);
  for (int i = 0; i < n; ++i) {
    double t = i / kCymbalRate;
    double raw = 0.6 * Metal(t) + 0.7 * noise.Next();
    signal[i] = second.Run(first.Run(raw, cutoff), cutoff) * Exp(-t / decay);
  }
  return signal;
}

}  // namespace

SynthSample Kick() {
  int n = Samples(0.36, kDrumRate);
  std::vector<double> signal(n);
  Noise noise(7);
  Filter click(Filter::Kind::kBandPass, kDrumRate, 1.0);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = i / kDrumRate;
    double hz = 46 + 125 * Exp(-t / 0.025);
    // The frequency changes from sample to sample, so the phase is summed in cycles rather than
    // taken as hz * t: 171 Hz at the start, about 92 Hz after 25 ms, then down towards 46.
    phase += hz / kDrumRate;
    double body = Sin(2 * kPi * phase) * Exp(-t / 0.11);
    signal[i] = Saturate(1.3 * body + 0.5 * click.Run(noise.Next(), 3000) * Exp(-t / 0.004));
  }
  return Finish(signal, kDrumRate, 0.95, 500);
}

SynthSample Snare() {
  int n = Samples(0.3, kDrumRate);
  std::vector<double> signal(n);
  Noise noise(11);
  Filter hiss(Filter::Kind::kHighPass, kDrumRate, 0.7);
  for (int i = 0; i < n; ++i) {
    double t = i / kDrumRate;
    // Bends t itself, with no running phase: the tones start 1.4 times as high (185 becomes 259
    // Hz) and are back near their own pitch after about 60 ms.
    double bend = 1 + 0.4 * Exp(-t / 0.012);
    double tone = 0.6 * Sin(2 * kPi * 185 * bend * t) + 0.3 * Sin(2 * kPi * 330 * bend * t);
    double noisy = hiss.Run(noise.Next(), 1500);
    signal[i] = Saturate(1.2 * (tone * Exp(-t / 0.05) + 0.8 * noisy * Exp(-t / 0.1)));
  }
  return Finish(signal, kDrumRate, 0.92, 600);
}

SynthSample Clap() {
  int n = Samples(0.32, kDrumRate);
  std::vector<double> signal(n);
  Noise noise(13);
  Filter band(Filter::Kind::kBandPass, kDrumRate, 2.0);
  constexpr std::array<double, 4> kBursts = {0, 0.009, 0.018, 0.027};
  for (int i = 0; i < n; ++i) {
    double t = i / kDrumRate;
    double noisy = band.Run(noise.Next(), 1200);
    double env = 0;
    for (size_t b = 0; b < kBursts.size(); ++b) {
      double since = t - kBursts[b];
      bool last = b + 1 == kBursts.size();
      // The burst whose time span holds t sets the envelope; the last span has no end and decays
      // slowly to form the tail. At t = 0.020 the third applies: 2 ms since its start give
      // Exp(-0.5), about 0.61.
      if (since >= 0 && (last || t < kBursts[b + 1])) env = Exp(-since / (last ? 0.09 : 0.004));
    }
    signal[i] = noisy * env;
  }
  return Finish(signal, kDrumRate, 0.9, 600);
}

SynthSample Hat() { return Finish(Cymbal(0.08, 0.018, 7000, 17), kCymbalRate, 0.9, 300); }

SynthSample OpenHat() { return Finish(Cymbal(0.45, 0.13, 6500, 19), kCymbalRate, 0.9, 1500); }

SynthSample Crash() {
  std::vector<double> signal = Cymbal(1.7, 0.6, 4000, 23);
  Noise noise(29);
  Filter shimmer(Filter::Kind::kBandPass, kCymbalRate, 1.5);
  for (size_t i = 0; i < signal.size(); ++i) {
    double t = i / kCymbalRate;
    // Added before Finish, so the peak covers cymbal and shimmer together.
    signal[i] += 0.4 * shimmer.Run(noise.Next(), 9000) * Exp(-t / 0.08);
  }
  return Finish(signal, kCymbalRate, 0.9, 4000);
}

// Pitched at C-3, so a written C-3 plays it as made.
SynthSample Tom() {
  int n = Samples(0.45, kDrumRate);
  std::vector<double> signal(n);
  Noise noise(31);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = i / kDrumRate;
    // Starts at 196 Hz and settles on 130.81 Hz, the C-3 that the 36 passed to Finish declares.
    phase += 130.81 * (1 + 0.5 * Exp(-t / 0.04)) / kDrumRate;
    signal[i] = Saturate(1.4 * Sin(2 * kPi * phase) * Exp(-t / 0.16) +
                         0.3 * noise.Next() * Exp(-t / 0.006));
  }
  return Finish(signal, kDrumRate, 0.92, 800, 36);
}

SynthSample Zap() {
  int n = Samples(0.3, kDrumRate);
  std::vector<double> signal(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = i / kDrumRate;
    phase += (80 + 1700 * Exp(-t / 0.05)) / kDrumRate;
    double wave = Sin(2 * kPi * phase) + 0.3 * Sin(4 * kPi * phase);
    signal[i] = wave * Exp(-t / 0.12);
  }
  return Finish(signal, kDrumRate, 0.9, 800);
}

// Noise through a band that sweeps from 300 Hz to 9 kHz, growing louder.
SynthSample Riser() {
  int n = Samples(2.4, kDrumRate);
  std::vector<double> signal(n);
  Noise noise(37);
  Filter band(Filter::Kind::kBandPass, kDrumRate, 3.0);
  for (int i = 0; i < n; ++i) {
    double progress = static_cast<double>(i) / n;
    // Exp(3.4) is about 30, so the sweep ends near 8990 Hz, below the 9922 Hz at which Filter::Run
    // would cap the cutoff.
    double swept = band.Run(noise.Next(), 300 * Exp(progress * 3.4));
    signal[i] = swept * (0.25 + 0.75 * progress * progress);
  }
  return Finish(signal, kDrumRate, 0.85, 300);
}

}  // namespace song::recipes
