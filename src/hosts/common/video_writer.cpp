/*
 * Feeds ffmpeg raw pictures and sound over two pipes. Pictures are drawn on a canvas and written
 * by the caller's own thread, which blocks when the pipe is full; sound is converted there too,
 * but queued for a second thread, so that a full sound pipe cannot hold up the video ffmpeg may be
 * waiting for. Open comes first, and Finish ends both streams before it collects ffmpeg's status.
 */
#include "hosts/common/video_writer.h"

#include <signal.h>

#include <bit>

namespace {

// Indices into the encoder's pipes; the child sees them as descriptors 3 and 4, hence pipe:3 and
// pipe:4 below.
constexpr int kVideoPipe = 0;
constexpr int kSoundPipe = 1;
// The mode 13h frame clock, 25.175 MHz / (800 x 449), as an exact fraction.
constexpr const char* kFrameRate = "125875/1796";
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// A 0x00RRGGBB pixel lies in little-endian memory as the bytes B, G, R, 0.
constexpr const char* kPixelFormat = kLittleEndian ? "bgr0" : "0rgb";
constexpr const char* kSampleFormat = kLittleEndian ? "s16le" : "s16be";

}  // namespace

VideoWriter::~VideoWriter() { Finish(); }

std::vector<std::string> VideoWriter::EncoderArguments(const std::filesystem::path& file,
                                                       bool with_sound) {
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", kPixelFormat,
      "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
      "-framerate", kFrameRate, "-thread_queue_size", "512", "-i", "pipe:3"};
  if (with_sound) {
    for (const char* arg : {"-f", kSampleFormat, "-ar", "48000", "-ac", "2",
                            "-thread_queue_size", "512", "-i", "pipe:4"}) {
      args.emplace_back(arg);
    }
  }
  for (const char* arg : {"-aspect", "4:3", "-pix_fmt", "yuv420p"}) args.emplace_back(arg);
  // A relative name gets "./" so that one starting with '-' is not an option.
  args.push_back((file.is_relative() ? std::filesystem::path(".") / file : file).string());
  return args;
}

std::string VideoWriter::Open(const std::filesystem::path& file, bool with_sound) {
  file_ = file;
  with_sound_ = with_sound;
  // A write to ffmpeg after it has failed must report, not kill the recorder.
  signal(SIGPIPE, SIG_IGN);
  if (std::string error = encoder_.Start(EncoderArguments(file, with_sound), with_sound ? 2 : 1);
      !error.empty()) {
    return error;
  }
  // Set only once ffmpeg runs; until then frames and sound are ignored.
  started_ = true;
  if (with_sound) sound_thread_ = std::thread([this] { SendSound(); });
  return {};
}

void VideoWriter::Frame(const VgaFrame& frame) {
  if (!started_ || frame.Number < frames_written_) return;
  if (!have_picture_) {
    Draw(frame);
    // A first frame numbered 5 is written six times, as frames 0 to 5, which keeps the picture in
    // step with the clock.
    WriteCanvas(frame.Number + 1);  // from the clock's frame 0
    return;
  }
  // With 6 frames written and frame 8 arriving, the old picture fills 6 and 7 before the new one
  // is drawn.
  WriteCanvas(frame.Number - frames_written_);  // frames the machine skipped
  if (frame.Changed) Draw(frame);
  WriteCanvas(1);
}

void VideoWriter::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  if (!started_ || !with_sound_) return;
  converted_.clear();
  converter_.Convert(stereo, frames, frames_per_second, converted_);
  if (converted_.empty()) return;
  std::lock_guard lock(mutex_);
  sound_queue_.push_back(converted_);
  sound_waiting_.notify_one();
}

std::string VideoWriter::Finish() {
  if (!started_) return video_error_;
  started_ = false;
  // The video ends first, so that ffmpeg does not wait for more pictures while the sound thread is
  // still emptying its queue.
  encoder_.ClosePipe(kVideoPipe);
  if (sound_thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      sound_closing_ = true;
    }
    sound_waiting_.notify_one();
    // Joined before Wait, which closes the pipes, and before sound_error_ is read without the
    // lock.
    sound_thread_.join();
  }
  int status = encoder_.Wait();
  // A failed exit status replaces an earlier pipe error, which was only its symptom.
  if (status != 0) {
    video_error_ = "ffmpeg failed writing " + file_.string() +
                   (status < 0 ? " (it was killed)"
                               : " (exit status " + std::to_string(status) + ")");
  } else if (video_error_.empty()) {
    video_error_ = sound_error_;
  }
  return video_error_;
}

void VideoWriter::Draw(const VgaFrame& frame) {
  have_picture_ = true;
  // A frame without a size leaves the canvas as it was.
  if (frame.Width == 0 || frame.Height == 0) return;
  for (uint32_t y = 0; y < kHeight; ++y) {
    // Picks the nearest source row at or above: of 200 rows, y = 399 takes row 199. At 720x400
    // each pixel maps to itself.
    const uint32_t* source = frame.Pixels + size_t{y * frame.Height / kHeight} * frame.Width;
    uint32_t* row = canvas_.data() + size_t{y} * kWidth;
    for (uint32_t x = 0; x < kWidth; ++x) row[x] = source[x * frame.Width / kWidth];
  }
}

void VideoWriter::WriteCanvas(uint64_t times) {
  for (; times > 0; --times) {
    // Counted even after a write has failed, so that the frame arithmetic stays right.
    ++frames_written_;
    if (!video_error_.empty()) continue;
    if (!WriteAll(encoder_.Pipe(kVideoPipe), canvas_.data(), canvas_.size() * 4)) {
      video_error_ = "ffmpeg stopped taking the video for " + file_.string();
    }
  }
}

void VideoWriter::SendSound() {
  std::unique_lock lock(mutex_);
  for (;;) {
    sound_waiting_.wait(lock, [this] { return sound_closing_ || !sound_queue_.empty(); });
    // Closing ends the loop only once the queue is empty, so sound already queued is still sent.
    if (sound_queue_.empty()) break;
    std::vector<int16_t> chunk = std::move(sound_queue_.front());
    sound_queue_.pop_front();
    // The write may block, and Audio must be able to queue meanwhile.
    lock.unlock();
    bool sent = WriteAll(encoder_.Pipe(kSoundPipe), chunk.data(), chunk.size() * 2);
    lock.lock();
    if (!sent && sound_error_.empty()) {
      sound_error_ = "ffmpeg stopped taking the sound for " + file_.string();
    }
    if (!sent) sound_queue_.clear();
  }
  lock.unlock();
  encoder_.ClosePipe(kSoundPipe);
}
