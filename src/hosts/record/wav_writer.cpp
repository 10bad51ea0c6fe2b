#include "hosts/record/wav_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr size_t kHeaderBytes = 44;
// The samples go out as they are held: the file is little-endian, as the
// hosts this runs on are.
static_assert(std::endian::native == std::endian::little);

bool AllZero(const int16_t* samples, size_t count) {
  return std::all_of(samples, samples + count, [](int16_t s) { return s == 0; });
}

// The canonical header of 16-bit PCM: RIFF, "fmt " and "data" with their
// sizes, all little-endian.
std::array<uint8_t, kHeaderBytes> HeaderBytes(int rate, uint32_t data_bytes) {
  std::array<uint8_t, kHeaderBytes> header{};
  size_t at = 0;
  auto tag = [&](const char* four) {
    for (int i = 0; i < 4; ++i) header[at++] = static_cast<uint8_t>(four[i]);
  };
  // Puts out the lowest byte first: 44,100 is 0xAC44, so four bytes of it are 44 AC 00 00.
  auto number = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at++] = static_cast<uint8_t>(value >> (8 * i));
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: 100 frames make 400 data bytes
  // and a size of 436.
  number(static_cast<uint32_t>(kHeaderBytes - 8) + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  number(16, 4);
  number(1, 2);  // PCM
  number(kChannels, 2);
  number(static_cast<uint32_t>(rate), 4);
  number(static_cast<uint32_t>(rate) * kBytesPerFrame, 4);
  number(kBytesPerFrame, 2);
  number(16, 2);  // bits per sample
  tag("data");
  number(data_bytes, 4);
  return header;
}

}  // namespace

WavWriter::~WavWriter() {
  if (flac_ != nullptr) sound_file_.Close(flac_);
}

int WavWriter::HeaderRate(double frames_per_second) {
  return static_cast<int>(std::lround(frames_per_second));
}

std::string WavWriter::Open(const std::filesystem::path& path, SoundFileFormat format) {
  format_ = format;
  if (format_.Flac) most_frames_ = UINT64_MAX;  // FLAC counts frames in 36 bits
  return file_.Create(path);
}

void WavWriter::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  if (frames == 0 || !(frames_per_second > 0) || Failing()) return;
  last_rate_ = frames_per_second;
  if (!started_) {
    if (AllZero(stereo, frames * 2)) {
      silent_seconds_ += static_cast<double>(frames) / frames_per_second;
      return;
    }
    Start(frames_per_second);
    if (!started_) return;
  }
  if (!resampler_ && converter_.InStep(frames_per_second)) {  // the usual case: no copy
    converter_.PassedThrough(stereo, frames);
    WriteFrames(stereo, frames);
    return;
  }
  converted_.clear();
  converter_.Convert(stereo, frames, frames_per_second, converted_);
  WriteAtFileRate(converted_.data(), converted_.size() / 2);
}

void WavWriter::WriteAtFileRate(const int16_t* stereo, size_t frames) {
  if (!resampler_) {
    WriteFrames(stereo, frames);
    return;
  }
  resampled_.clear();
  const bool last = stereo == nullptr;
  if (std::string error = resampler_->Convert(stereo, frames, last, resampled_); !error.empty()) {
    file_.Fail("cannot resample the sound for", error);
    return;
  }
  WriteFrames(resampled_.data(), resampled_.size() / 2);
}

bool WavWriter::Failing() const { return behind_ ? behind_->Failed() : !file_.Error().empty(); }

std::string WavWriter::Finish(bool keep) {
  if (!keep) {
    behind_.reset();  // before the file goes
    file_.Discard();
    return {};
  }
  if (!started_ && file_.Descriptor() >= 0 && file_.Error().empty()) Start(last_rate_);
  if (started_) {
    WriteAtFileRate(nullptr, 0);  // what the resampler still holds
    Drain();
    if (behind_) {
      behind_->Finish();
      behind_.reset();
    }
    if (flac_ != nullptr && frames_written_ == 0) {
      // libsndfile writes a FLAC file's header with its first frame only: a
      // run with no sound at all gets one silent frame, not an empty file.
      const int16_t silent[2] = {0, 0};
      Write(silent, 1);
    }
    if (flac_ == nullptr) {
      WriteHeader();
    } else if (sound_file_.Close(flac_) != 0 && file_.Error().empty()) {
      file_.Fail("cannot write", "the FLAC encoder could not finish the file");
    }
    flac_ = nullptr;
  }
  if (std::string error = file_.Commit(); !error.empty()) return error;
  if (full_) {
    char note[160];
    std::snprintf(note, sizeof note,
                  "%s holds the first %.0f seconds only: a WAV file cannot hold more than 4 GiB",
                  file_.Path().c_str(), static_cast<double>(most_frames_) / header_rate_);
    return note;
  }
  return {};
}

void WavWriter::Start(double rate) {
  if (!file_.Seekable()) {
    file_.Fail("cannot write", "a WAV file needs an output it can go back in (not a pipe)");
    return;
  }
  header_rate_ = format_.Rate.value_or(HeaderRate(rate));
  if (header_rate_ != HeaderRate(rate))
    resampler_ = std::make_unique<Resampler>(rate, header_rate_);
  if (format_.Flac) {
    SF_INFO info{};
    info.samplerate = header_rate_;
    info.channels = kChannels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (std::string failure = sound_file_.Load(); !failure.empty()) {
      file_.Fail("cannot write", failure);
      return;
    }
    flac_ = sound_file_.OpenFd(file_.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (flac_ == nullptr) {
      file_.Fail("cannot write", sound_file_.Error(nullptr));
      return;
    }
  } else {
    const auto header = HeaderBytes(header_rate_, 0);  // its sizes written again by Finish
    file_.Write(header.data(), header.size());
    if (!file_.Error().empty()) return;
    if (!resampler_) {
      try {
        behind_ = std::make_unique<WriteBehind>(file_, kBehindBytes);
      } catch (const std::system_error&) {
        // No thread to be had: the file is written on the run's thread.
      }
    }
  }
  started_ = true;
  converter_ = RateConverter(rate);
  WriteSilence(static_cast<uint64_t>(std::llround(silent_seconds_ * header_rate_)));
}

void WavWriter::WriteFrames(const int16_t* stereo, size_t frames) {
  if (Failing() || full_ || frames == 0) return;
  if (frames >= most_frames_ - frames_written_) {
    frames = static_cast<size_t>(most_frames_ - frames_written_);
    full_ = true;
  }
  frames_written_ += frames;
  if (behind_) {  // blocks of its own: no second copy through unwritten_
    behind_->Add(stereo, frames * kBytesPerFrame);
    return;
  }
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
  if (flac_ == nullptr) {
    file_.Write(stereo, frames * kBytesPerFrame);
    return;
  }
  if (frames > 0 && sound_file_.WriteFrames(flac_, stereo, static_cast<sf_count_t>(frames)) !=
                        static_cast<sf_count_t>(frames))
    file_.Fail("cannot write", sound_file_.Error(flac_));
}

void WavWriter::WriteHeader() {
  // At the default limit the byte count, even with the 36 header bytes added for RIFF, still fits
  // in 32 bits.
  const auto header =
      HeaderBytes(header_rate_, static_cast<uint32_t>(frames_written_ * kBytesPerFrame));
  file_.WriteAt(0, header.data(), header.size());
}

void WavWriter::WriteSilence(uint64_t frames) {
  static constexpr size_t kChunk = 4096;
  const std::vector<int16_t> zeros(kChunk * 2, 0);
  while (frames > 0 && !Failing() && !full_) {
    size_t now = static_cast<size_t>(std::min<uint64_t>(frames, kChunk));
    WriteFrames(zeros.data(), now);
    frames -= now;
  }
}
