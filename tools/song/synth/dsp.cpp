/*
 * Provides the arithmetic for building samples as doubles and turning them into bytes. Cos, the
 * filter and the fades all rest on Sin, which reduces its argument before summing a series. Noise
 * and Filter carry state from call to call, so their results depend on the order of calls.
 */
#include "song/synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace song::dsp {
namespace {

// Taylor series of sin on -pi/2..pi/2; the error is below 1e-15 there.
double SinNear(double x) {
  double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 12; ++n) {
    // Each term comes from the one before: n = 1 turns x into -x^3/6.
    term *= -x2 / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

}  // namespace

double Sin(double x) {
  double turns = std::floor(x / (2 * kPi) + 0.5);
  double r = x - turns * (2 * kPi);  // -pi..pi
  // sin(pi - r) equals sin(r), so the outer quarters fold into SinNear's range: 3pi/4 becomes
  // pi/4.
  if (r > kPi / 2) r = kPi - r;
  if (r < -kPi / 2) r = -kPi - r;
  return SinNear(r);
}

double Cos(double x) { return Sin(x + kPi / 2); }

double Exp(double x) {
  constexpr double kLn2 = 0.69314718055994530942;
  // Splits e^x into 2^k * e^r, keeping r small for the series: x = 1 gives k = 1 and r of about
  // 0.307.
  double k = std::floor(x / kLn2 + 0.5);
  double r = x - k * kLn2;  // |r| <= ln2 / 2
  double term = 1, sum = 1;
  for (int n = 1; n <= 16; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double Noise::Next() {
  // Zero would stay zero through these shifts, which is why the constructor replaces a zero seed
  // with 1.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

double Filter::Run(double in, double cutoff) {
  // The cap keeps w below pi, where Sin(w), and alpha with it, would vanish.
  double w = 2 * kPi * std::min(cutoff, rate_ * 0.45) / rate_;
  double cosw = Cos(w);
  double alpha = Sin(w) / (2 * q_);
  double b0, b1, b2;
  switch (kind_) {
    case Kind::kLowPass:
      b0 = b2 = (1 - cosw) / 2, b1 = 1 - cosw;
      break;
    case Kind::kHighPass:
      b0 = b2 = (1 + cosw) / 2, b1 = -(1 + cosw);
      break;
    default:
      b0 = alpha, b1 = 0, b2 = -alpha;
      break;
  }
  double a0 = 1 + alpha;
  double out = (b0 * in + b1 * x1_ + b2 * x2_ + 2 * cosw * y1_ - (1 - alpha) * y2_) / a0;
  // The older values move first; otherwise x2_ and y2_ would receive the new sample.
  x2_ = x1_, x1_ = in, y2_ = y1_, y1_ = out;
  return out;
}

double Saturate(double x) { return x / (1 + std::abs(x)); }

void Normalise(std::vector<double>& signal, double peak) {
  double largest = 0;
  for (double v : signal) largest = std::max(largest, std::abs(v));
  if (largest == 0) return;
  for (double& v : signal) v *= peak / largest;
}

void FadeEdges(std::vector<double>& signal, int fade_in, int fade_out) {
  int n = static_cast<int>(signal.size());
  for (int i = 0; i < fade_in && i < n; ++i) signal[i] *= 0.5 - 0.5 * Cos(kPi * i / fade_in);
  for (int i = 0; i < fade_out && i < n; ++i)
    signal[n - 1 - i] *= 0.5 - 0.5 * Cos(kPi * i / fade_out);
}

std::vector<uint8_t> ToUnsigned8(const std::vector<double>& signal) {
  std::vector<uint8_t> bytes;
  bytes.reserve(signal.size());
  for (double v : signal) {
    // Scaling by 127 keeps the bytes within 1..255: -1 gives 1, 0 gives 128 and 1 gives 255.
    long level = std::lround(std::clamp(v, -1.0, 1.0) * 127.0);
    bytes.push_back(static_cast<uint8_t>(128 + level));
  }
  return bytes;
}

}  // namespace song::dsp
