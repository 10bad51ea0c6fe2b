// The show as a video with its sound, encoded by ffmpeg as it runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/rate_converter.h"
#include "hosts/record/child_process.h"
#include "hosts/record/pipe_feeder.h"
#include "machine/host_hooks.h"
#include "support/output_file.h"

// Every frame on the 70 Hz frame clock becomes one video frame (an unchanged
// one repeats the last picture; the very last is held for three seconds), on
// a 720x400 canvas shown at 4:3: text frames
// as they are, 320x200 frames scaled up without smoothing. The sound goes
// over a second pipe at 48 kHz, converted from the card's rate by duration.
// Each pipe is fed by a thread of its own: ffmpeg reads its two inputs in its
// own order, and a run blocked on one pipe could never fill the other.
class VideoWriter : public HostHooks {
 public:
  bool WantsTrace() const override { return false; }
  static constexpr uint16_t kWidth = 720;
  static constexpr uint16_t kHeight = 400;
  static constexpr int kAudioRate = 48000;

  VideoWriter() = default;
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts ffmpeg writing `file` (into a side file beside it, moved into
  // place by Finish); without sound when `with_sound` is false (a machine
  // without the card). Returns empty or a one-line message.
  std::string Open(const std::filesystem::path& file, bool with_sound);
  void Frame(const VgaFrame& frame) override;
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  // Ends both streams and waits for ffmpeg; with `keep` moves the video into
  // place, else leaves the name as it was. Returns the first failure or empty.
  std::string Finish(bool keep);

  // The ffmpeg command line for `file`.
  static std::vector<std::string> EncoderArguments(const std::filesystem::path& file,
                                                   bool with_sound);

 private:
  void Draw(const VgaFrame& frame);
  void SendCanvas(uint64_t times);
  void HoldLastPicture();

  OutputFile output_;
  ChildProcess encoder_;
  std::unique_ptr<PipeFeeder> video_;
  std::unique_ptr<PipeFeeder> sound_;
  // The picture as the pipe takes it, sent again for every frame that shows
  // it; a new picture is drawn into another buffer while it is still queued.
  static constexpr size_t kCanvasBytes = size_t{kWidth} * kHeight * sizeof(uint32_t);
  PipeFeeder::Shared canvas_ = std::make_shared<std::vector<uint8_t>>(kCanvasBytes);
  uint64_t frames_sent_ = 0;  // video frames so far: the next one's number
  bool have_picture_ = false;
  RateConverter converter_{kAudioRate};
  std::vector<int16_t> converted_;
  std::string error_;
};
