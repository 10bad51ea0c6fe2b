/*
 * Feeds 16-bit stereo chunks as floats through one libsamplerate state and appends the result to
 * the caller's vector. The state carries the filter's history from call to call, so chunks must
 * come in order, the final one with `last` set.
 */
#include "hosts/record/resampler.h"

#include <stdexcept>

namespace {

constexpr int kChannels = 2;
constexpr size_t kOutFrames = 4096;  // converted at a time

}  // namespace

// Output rate over input rate, as libsamplerate wants it: 44100 to 48000 gives about 1.088.
Resampler::Resampler(double from_rate, int to_rate) : ratio_(to_rate / from_rate) {
  int error = 0;
  state_ = src_new(SRC_SINC_MEDIUM_QUALITY, kChannels, &error);
  if (state_ == nullptr) throw std::runtime_error(src_strerror(error));
}

Resampler::~Resampler() { src_delete(state_); }

std::string Resampler::Convert(const int16_t* stereo, size_t frames, bool last,
                               std::vector<int16_t>& out) {
  in_.resize(frames * kChannels);
  src_short_to_float_array(stereo, in_.data(), static_cast<int>(in_.size()));
  out_.resize(kOutFrames * kChannels);
  SRC_DATA data{};
  data.data_in = in_.data();
  data.input_frames = static_cast<long>(frames);
  data.end_of_input = last ? 1 : 0;
  data.src_ratio = ratio_;
  // A round makes at most kOutFrames: at ratio 2, 8192 frames in take about four rounds.
  for (;;) {
    data.data_out = out_.data();
    data.output_frames = static_cast<long>(kOutFrames);
    if (int error = src_process(state_, &data); error != 0) return src_strerror(error);
    const size_t made = static_cast<size_t>(data.output_frames_gen) * kChannels;
    const size_t at = out.size();
    out.resize(at + made);
    src_float_to_short_array(out_.data(), out.data() + at, static_cast<int>(made));
    // Counted in floats, two to a frame.
    data.data_in += data.input_frames_used * kChannels;
    data.input_frames -= data.input_frames_used;
    // Done once the input is taken and, at the end, nothing more comes out.
    if (data.input_frames == 0 && (!last || data.output_frames_gen == 0)) return {};
  }
}
