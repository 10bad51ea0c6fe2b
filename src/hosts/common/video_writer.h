// The show as a video with its sound, encoded by ffmpeg as it runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/child_process.h"
#include "hosts/common/rate_converter.h"
#include "machine/host_hooks.h"

// Every frame on the 70 Hz frame clock becomes one video frame (an unchanged
// one repeats the last picture), on a 720x400 canvas shown at 4:3: text frames
// as they are, 320x200 frames scaled up without smoothing. The sound goes
// over a second pipe at 48 kHz, converted from the card's rate by duration.
class VideoWriter : public HostHooks {
 public:
  static constexpr uint16_t kWidth = 720;
  static constexpr uint16_t kHeight = 400;
  static constexpr int kAudioRate = 48000;

  VideoWriter() = default;
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts ffmpeg writing `file`; without sound when `with_sound` is false (a
  // machine without the card). Returns empty or a one-line message.
  std::string Open(const std::filesystem::path& file, bool with_sound);
  void Frame(const VgaFrame& frame) override;
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  // Ends both streams and waits for ffmpeg; returns the first failure or empty.
  std::string Finish();

  // The ffmpeg command line for `file`.
  static std::vector<std::string> EncoderArguments(const std::filesystem::path& file,
                                                   bool with_sound);

 private:
  void Draw(const VgaFrame& frame);
  void WriteCanvas(uint64_t times);
  void SendSound();

  std::filesystem::path file_;
  ChildProcess encoder_;
  bool started_ = false;
  bool with_sound_ = false;
  std::vector<uint32_t> canvas_ = std::vector<uint32_t>(size_t{kWidth} * kHeight);
  uint64_t frames_written_ = 0;  // video frames so far: the next one's number
  bool have_picture_ = false;
  std::string video_error_;  // the main thread's own

  RateConverter converter_{kAudioRate};
  std::vector<int16_t> converted_;
  std::mutex mutex_;  // guards what follows, shared with the sound thread
  std::condition_variable sound_waiting_;
  std::deque<std::vector<int16_t>> sound_queue_;
  bool sound_closing_ = false;
  std::string sound_error_;
  std::thread sound_thread_;
};
