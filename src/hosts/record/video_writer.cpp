#include "hosts/record/video_writer.h"

#include <signal.h>

#include <atomic>
#include <bit>
#include <cstring>

namespace {

constexpr int kVideoPipe = 0;
constexpr int kSoundPipe = 1;
// Frames the run may be ahead of ffmpeg (about 10 MB): enough for ffmpeg to
// open both inputs before it reads them side by side.
constexpr size_t kFramesAhead = 8;
// The mode 13h frame clock, 25.175 MHz / (800 x 449), as an exact fraction.
constexpr const char* kFrameRate = "125875/1796";
// The last picture (the credits) stays on for three seconds at the end.
constexpr uint64_t kHoldFrames = 210;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr const char* kPixelFormat = kLittleEndian ? "bgr0" : "0rgb";
constexpr const char* kSampleFormat = kLittleEndian ? "s16le" : "s16be";

}  // namespace

VideoWriter::~VideoWriter() { Finish(false); }

std::vector<std::string> VideoWriter::EncoderArguments(const std::filesystem::path& file,
                                                       bool with_sound) {
  std::vector<std::string> args = {
      "ffmpeg",     "-hide_banner", "-loglevel",
      "error",      "-nostdin",     "-y",
      "-f",         "rawvideo",     "-pix_fmt",
      kPixelFormat, "-video_size",  std::to_string(kWidth) + "x" + std::to_string(kHeight),
      "-framerate", kFrameRate,     "-i",
      "pipe:3"};
  if (with_sound) {
    for (const char* arg : {"-f", kSampleFormat, "-ar", "48000", "-ac", "2", "-probesize", "32",
                            "-analyzeduration", "0", "-i", "pipe:4"}) {
      args.emplace_back(arg);
    }
  }
  // The preset speeds up x264 (the usual encoder); other encoders ignore it.
  for (const char* arg : {"-aspect", "4:3", "-pix_fmt", "yuv420p", "-preset", "veryfast"}) {
    args.emplace_back(arg);
  }
  // A relative name gets "./" so that one starting with '-' is not an option.
  args.push_back((file.is_relative() ? std::filesystem::path(".") / file : file).string());
  return args;
}

std::string VideoWriter::Open(const std::filesystem::path& file, bool with_sound) {
  if (std::string error = output_.Create(file); !error.empty()) return error;
  // A write to ffmpeg after it has failed must report, not kill the recorder.
  signal(SIGPIPE, SIG_IGN);
  if (std::string error =
          encoder_.Start(EncoderArguments(output_.WrittenPath(), with_sound), with_sound ? 2 : 1);
      !error.empty()) {
    output_.Discard();
    return error;
  }
  video_ = std::make_unique<PipeFeeder>(encoder_.Pipe(kVideoPipe), kFramesAhead);
  if (with_sound) sound_ = std::make_unique<PipeFeeder>(encoder_.Pipe(kSoundPipe), 0);
  return {};
}

void VideoWriter::Frame(const VgaFrame& frame) {
  if (!video_) return;
  if (!have_picture_ && from_first_frame_) origin_ = frame.Number;
  const uint64_t number = frame.Number - origin_;
  if (number < frames_sent_) return;
  if (!have_picture_) {
    Draw(frame);
    SendCanvas(number + 1);  // from the clock's frame 0, or the stretch's first
    return;
  }
  SendCanvas(number - frames_sent_);  // frames the machine skipped
  if (frame.Changed) Draw(frame);
  SendCanvas(1);
}

void VideoWriter::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  if (!sound_) return;
  converted_.clear();
  converter_.Convert(stereo, frames, frames_per_second, converted_);
  if (converted_.empty()) return;
  std::vector<uint8_t> bytes = sound_->TakeBuffer();
  bytes.resize(converted_.size() * sizeof(int16_t));
  std::memcpy(bytes.data(), converted_.data(), bytes.size());
  sound_->Send(std::move(bytes));
}

std::string VideoWriter::Finish(bool keep) {
  if (!video_) return error_;
  if (keep && have_picture_ && hold_at_end_) HoldLastPicture();
  const bool video_sent = video_->Close();
  encoder_.ClosePipe(kVideoPipe);
  const bool sound_sent = !sound_ || sound_->Close();
  encoder_.ClosePipe(kSoundPipe);
  const int status = encoder_.Wait();
  video_.reset();
  sound_.reset();
  const std::string name = output_.Path().string();
  if (status != 0) {
    error_ = "ffmpeg failed writing " + name +
             (status < 0 ? " (it was killed)" : " (exit status " + std::to_string(status) + ")");
  } else if (!video_sent || !sound_sent) {
    error_ = "ffmpeg stopped reading before the end of " + name;
  }
  if (keep && error_.empty()) {
    error_ = output_.Commit();
  } else {
    output_.Discard();
  }
  return error_;
}

void VideoWriter::Draw(const VgaFrame& frame) {
  have_picture_ = true;
  if (frame.Width == 0 || frame.Height == 0) return;
  if (canvas_.use_count() > 1) {  // the picture before still waits in the pipe
    std::vector<uint8_t> fresh = video_->TakeBuffer();
    fresh.resize(kCanvasBytes);
    canvas_ = std::make_shared<std::vector<uint8_t>>(std::move(fresh));
  } else {
    // The feeder's last write of it comes before its release of the bytes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  auto* pixels = reinterpret_cast<uint32_t*>(canvas_->data());
  for (uint32_t y = 0; y < kHeight; ++y) {
    const uint32_t* source = frame.Pixels + size_t{y * frame.Height / kHeight} * frame.Width;
    uint32_t* row = pixels + size_t{y} * kWidth;
    for (uint32_t x = 0; x < kWidth; ++x) row[x] = source[x * frame.Width / kWidth];
  }
}

// The held frames come with their silence, so that ffmpeg, which reads its
// two inputs side by side, never waits on one while the other is full.
void VideoWriter::HoldLastPicture() {
  constexpr uint64_t kRateNumerator = 125875, kRateDenominator = 1796;  // kFrameRate
  uint64_t sent = 0;
  for (uint64_t frame = 1; frame <= kHoldFrames; ++frame) {
    SendCanvas(1);
    if (!sound_) continue;
    const uint64_t due = frame * kAudioRate * kRateDenominator / kRateNumerator;
    std::vector<uint8_t> silence = sound_->TakeBuffer();
    silence.assign((due - sent) * 2 * sizeof(int16_t), 0);
    sent = due;
    sound_->Send(std::move(silence));
  }
}

void VideoWriter::SendCanvas(uint64_t times) {
  for (; times > 0; --times) {
    ++frames_sent_;
    video_->Send(canvas_);
  }
}
