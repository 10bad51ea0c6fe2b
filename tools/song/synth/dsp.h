// The few signal tools the recipes share. The sine and the exponential are our
// own, built from additions and multiplications only, so the samples come out
// bit for bit the same with every C library.
#pragma once

#include <cstdint>
#include <vector>

namespace song::dsp {

constexpr double kPi = 3.14159265358979323846;

double Sin(double x);
double Cos(double x);
double Exp(double x);

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  double Next();

 private:
  uint32_t state_;
};

// Two-pole filter (the audio cookbook's biquads); the cutoff may change with
// every sample.
class Filter {
 public:
  enum class Kind { kLowPass, kHighPass, kBandPass };
  Filter(Kind kind, double rate, double q) : kind_(kind), rate_(rate), q_(q) {}
  double Run(double in, double cutoff);

 private:
  Kind kind_;
  double rate_, q_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A sum of harmonics 1..count of `phase` (in cycles), harmonic k weighted by
// weight(k); bandlimited by construction.
template <typename Weight>
double Harmonics(double phase, int count, Weight weight) {
  double sum = 0;
  for (int k = 1; k <= count; ++k) sum += weight(k) * Sin(2 * kPi * phase * k);
  return sum;
}

// Soft saturation: slope 1 at the centre line, never beyond -1..1.
double Saturate(double x);

// Scales the signal so its largest magnitude is `peak` (0..1).
void Normalise(std::vector<double>& signal, double peak);

// A raised-cosine fade over the first and last samples, so a one-shot sample
// starts and ends on the centre line.
void FadeEdges(std::vector<double>& signal, int fade_in, int fade_out);

// -1..1 to the unsigned bytes S3M stores (128 is the centre line).
std::vector<uint8_t> ToUnsigned8(const std::vector<double>& signal);

}  // namespace song::dsp
