#include "hosts/record/wav_writer.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

bool AllZero(const int16_t* samples, size_t count) {
  return std::all_of(samples, samples + count, [](int16_t s) { return s == 0; });
}

}  // namespace

WavWriter::~WavWriter() {
  if (sound_ != nullptr) sf_close(sound_);
  if (fd_ >= 0) close(fd_);
}

int WavWriter::HeaderRate(double frames_per_second) {
  return static_cast<int>(std::lround(frames_per_second));
}

std::string WavWriter::Open(const std::filesystem::path& path) {
  path_ = path;
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return "cannot create " + path.string() + ": " + std::strerror(errno);
  return {};
}

void WavWriter::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  if (frames == 0 || !(frames_per_second > 0) || !error_.empty()) return;
  last_rate_ = frames_per_second;
  if (sound_ == nullptr) {
    if (AllZero(stereo, frames * 2)) {
      silent_seconds_ += static_cast<double>(frames) / frames_per_second;
      return;
    }
    Start(frames_per_second);
    if (sound_ == nullptr) return;
  }
  converted_.clear();
  converter_.Convert(stereo, frames, frames_per_second, converted_);
  WriteFrames(converted_.data(), converted_.size() / 2);
}

std::string WavWriter::Finish() {
  if (sound_ == nullptr && fd_ >= 0 && error_.empty()) Start(last_rate_);
  if (sound_ != nullptr) {
    if (sf_close(sound_) != 0 && error_.empty()) Fail("cannot finish");
    sound_ = nullptr;
  }
  return error_;
}

void WavWriter::Start(double rate) {
  SF_INFO info{};
  info.samplerate = HeaderRate(rate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  sound_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_TRUE);
  fd_ = -1;  // libsndfile closes it from here on, even when the open fails
  if (sound_ == nullptr) {
    Fail("cannot write");
    return;
  }
  converter_ = RateConverter(rate);
  WriteSilence(static_cast<uint64_t>(std::llround(silent_seconds_ * rate)));
}

void WavWriter::WriteFrames(const int16_t* stereo, size_t frames) {
  if (!error_.empty() || frames == 0) return;
  auto count = static_cast<sf_count_t>(frames);
  if (sf_writef_short(sound_, stereo, count) != count) Fail("cannot write");
}

void WavWriter::WriteSilence(uint64_t frames) {
  static constexpr size_t kChunk = 4096;
  const std::vector<int16_t> zeros(kChunk * 2, 0);
  while (frames > 0 && error_.empty()) {
    size_t now = static_cast<size_t>(std::min<uint64_t>(frames, kChunk));
    WriteFrames(zeros.data(), now);
    frames -= now;
  }
}

void WavWriter::Fail(const std::string& what) {
  const char* reason = sound_ != nullptr ? sf_strerror(sound_) : sf_strerror(nullptr);
  error_ = what + " " + path_.string() + ": " + reason;
}
