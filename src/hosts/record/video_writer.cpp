#include "hosts/record/video_writer.h"

#include <utility>

#include "hosts/common/stop_signals.h"
#include "hosts/record/output_scale.h"

namespace {

// Frames the run may be ahead of the picture encoder, and sound chunks
// (4,096 card frames each) ahead of the sound encoder: a few MB at most.
constexpr size_t kFramesAhead = 8;
constexpr size_t kSoundAhead = 64;

}  // namespace

VideoWriter::~VideoWriter() { Finish(false); }

std::string VideoWriter::Open(const std::filesystem::path& file, bool with_sound, uint32_t scale) {
  // The threads started here (the encoders' too) leave the stop signals to
  // the run's own thread.
  const StopSignalsBlocked for_the_run_alone;
  if (std::string error = module_.Load(); !error.empty()) return "--video: " + error;
  encoder_ = module_.NewEncoder();
  if (std::string error = output_.Create(file); !error.empty()) return error;
  // Pixels of 720x400 on a 4:3 screen are 20:27 as wide as high.
  VideoEncoder::Settings settings{kWidth, kHeight, 20, 27, with_sound};
  if (scale != 0) settings = {ScaledSize(scale).Width, ScaledSize(scale).Height, 1, 1, with_sound};
  if (std::string error = encoder_->Open(output_.WrittenPath(), file, settings); !error.empty()) {
    output_.Discard();
    return "cannot write the video " + file.string() + ": " + error;
  }
  with_sound_ = with_sound;
  pictures_ = std::make_unique<JobThread>(kFramesAhead);
  if (with_sound) sound_ = std::make_unique<JobThread>(kSoundAhead);
  return {};
}

void VideoWriter::Frame(const VgaFrame& frame) {
  if (!pictures_) return;
  if (!have_picture_ && from_first_frame_) origin_ = frame.Number;
  // Video frames count from the clock's frame 0, or a stretch's first.
  const uint64_t number = frame.Number - origin_;
  if (number < next_frame_) return;
  next_frame_ = number + 1;
  // The first picture is shown from the video's frame 0.
  const uint64_t shown_from = have_picture_ ? number : 0;
  if (have_picture_ && !frame.Changed) return;
  have_picture_ = true;
  pictures_->Post([this, source = Copy(frame), shown_from] {
    if (!picture_error_.empty()) return;
    Draw(source);
    picture_error_ = encoder_->Picture(canvas_.data(), width_, height_, shown_from);
  });
}

void VideoWriter::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  if (!sound_) return;
  std::vector<int16_t> converted;
  converter_.Convert(stereo, frames, frames_per_second, converted);
  if (converted.empty()) return;
  sound_->Post([this, converted = std::move(converted)] {
    if (sound_error_.empty())
      sound_error_ = encoder_->Sound(converted.data(), converted.size() / 2);
  });
}

std::string VideoWriter::Finish(bool keep) {
  if (!pictures_) return error_;
  if (keep && have_picture_ && hold_at_end_) HoldLastPicture();
  pictures_->Finish();
  if (sound_) sound_->Finish();
  pictures_.reset();
  sound_.reset();
  std::string failure = !picture_error_.empty() ? picture_error_ : sound_error_;
  if (keep && failure.empty()) {
    failure = encoder_->Finish();
  } else {
    encoder_->Abandon();
  }
  if (!failure.empty())
    error_ = "cannot write the video " + output_.Path().string() + ": " + failure;
  if (keep && error_.empty()) {
    error_ = output_.Commit();
  } else {
    output_.Discard();
  }
  return error_;
}

VideoWriter::Source VideoWriter::Copy(const VgaFrame& frame) {
  Source source{frame.Width, frame.Height, {}, {}, {}};
  const size_t count = size_t{frame.Width} * frame.Height;
  if (frame.Indices != nullptr && frame.Colours != nullptr) {
    source.Indices.assign(frame.Indices, frame.Indices + count);
    source.Colours.assign(frame.Colours, frame.Colours + 256);
  } else if (frame.Pixels != nullptr) {
    source.Pixels.assign(frame.Pixels, frame.Pixels + count);
  }
  return source;
}

void VideoWriter::Draw(const Source& source) {
  if (source.Width == 0 || source.Height == 0) return;  // the picture stays as it was
  if (!source.Indices.empty()) {
    canvas_.resize(source.Indices.size());
    for (size_t i = 0; i < canvas_.size(); ++i) canvas_[i] = source.Colours[source.Indices[i]];
  } else if (!source.Pixels.empty()) {
    canvas_ = source.Pixels;
  } else {
    return;
  }
  width_ = source.Width;
  height_ = source.Height;
}

// The last picture once more at the end of the hold, and the hold's silence.
void VideoWriter::HoldLastPicture() {
  const uint64_t last = next_frame_ + kHoldFrames - 1;
  pictures_->Post([this, last] {
    if (picture_error_.empty()) picture_error_ = encoder_->Repeat(last);
  });
  if (!sound_) return;
  // A constant, used in the job without being captured (clang and GCC agree).
  static constexpr uint64_t samples =
      kHoldFrames * kAudioRate * VideoEncoder::kFrameTicks / VideoEncoder::kTicksPerSecond;
  sound_->Post([this] {
    const std::vector<int16_t> silence(2 * samples, 0);
    if (sound_error_.empty()) sound_error_ = encoder_->Sound(silence.data(), samples);
  });
}
