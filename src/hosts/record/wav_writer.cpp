#include "hosts/record/wav_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool AllZero(const int16_t* samples, size_t count) {
  return std::all_of(samples, samples + count, [](int16_t s) { return s == 0; });
}

}  // namespace

WavWriter::~WavWriter() {
  if (sound_ != nullptr) sf_close(sound_);
}

int WavWriter::HeaderRate(double frames_per_second) {
  return static_cast<int>(std::lround(frames_per_second));
}

std::string WavWriter::Open(const std::filesystem::path& path) { return file_.Create(path); }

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

std::string WavWriter::Finish(bool keep) {
  if (!keep) {
    if (sound_ != nullptr) sf_close(sound_);
    sound_ = nullptr;
    file_.Discard();
    return {};
  }
  if (sound_ == nullptr && file_.Descriptor() >= 0 && error_.empty()) Start(last_rate_);
  if (sound_ != nullptr) {
    Drain();
    if (sf_close(sound_) != 0 && error_.empty()) Fail("cannot finish");
    sound_ = nullptr;
  }
  if (!error_.empty()) {
    file_.Discard();
    return error_;
  }
  if (std::string error = file_.Commit(); !error.empty()) return error;
  if (full_) {
    char note[160];
    std::snprintf(note, sizeof note,
                  "%s holds the first %.0f seconds only: a WAV file cannot hold more than 4 GiB",
                  file_.Path().c_str(), static_cast<double>(most_frames_) / last_rate_);
    return note;
  }
  return {};
}

void WavWriter::Start(double rate) {
  SF_INFO info{};
  info.samplerate = HeaderRate(rate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  sound_ = sf_open_fd(file_.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (sound_ == nullptr) {
    Fail("cannot write");
    return;
  }
  converter_ = RateConverter(rate);
  WriteSilence(static_cast<uint64_t>(std::llround(silent_seconds_ * rate)));
}

void WavWriter::WriteFrames(const int16_t* stereo, size_t frames) {
  if (!error_.empty() || full_ || frames == 0) return;
  if (frames >= most_frames_ - frames_written_) {
    frames = static_cast<size_t>(most_frames_ - frames_written_);
    full_ = true;
  }
  frames_written_ += frames;
  // The card hands over a few hundred frames at a time; the file gets them in
  // writes of kWriteFrames, which cost the system far less.
  if (unwritten_.size() + 2 * frames > 2 * kWriteFrames) Drain();
  if (frames >= kWriteFrames) {
    Write(stereo, frames);
    return;
  }
  if (unwritten_.capacity() == 0) unwritten_.reserve(2 * kWriteFrames);
  unwritten_.insert(unwritten_.end(), stereo, stereo + 2 * frames);
}

void WavWriter::Drain() {
  Write(unwritten_.data(), unwritten_.size() / 2);
  unwritten_.clear();
}

void WavWriter::Write(const int16_t* stereo, size_t frames) {
  const auto count = static_cast<sf_count_t>(frames);
  if (count > 0 && error_.empty() && sf_writef_short(sound_, stereo, count) != count) {
    Fail("cannot write");
  }
}

void WavWriter::WriteSilence(uint64_t frames) {
  static constexpr size_t kChunk = 4096;
  const std::vector<int16_t> zeros(kChunk * 2, 0);
  while (frames > 0 && error_.empty() && !full_) {
    size_t now = static_cast<size_t>(std::min<uint64_t>(frames, kChunk));
    WriteFrames(zeros.data(), now);
    frames -= now;
  }
}

void WavWriter::Fail(const std::string& what) {
  const char* reason = sound_ != nullptr ? sf_strerror(sound_) : sf_strerror(nullptr);
  error_ = what + " " + file_.Path().string() + ": " + reason;
}
