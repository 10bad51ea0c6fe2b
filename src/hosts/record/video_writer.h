// The show as a video with its sound, encoded as it runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/rate_converter.h"
#include "hosts/record/job_thread.h"
#include "hosts/record/video_encoder.h"
#include "machine/host_hooks.h"
#include "support/output_file.h"

// Every picture change on the 70 Hz frame clock becomes a video frame at its
// own time, shown until the next change (the very last held for three
// seconds), on a 720x400 canvas shown at 4:3: text frames as they are,
// 320x200 frames scaled up without smoothing. The sound goes in at 48 kHz,
// converted from the card's rate by duration. Pictures and sound are each
// encoded on a thread of their own, so the run waits on neither.
class VideoWriter : public HostHooks {
 public:
  bool WantsTrace() const override { return false; }
  Time PaceInterval() const override { return kNever; }
  bool WantsPixelsOfIndexedFrames() const override { return false; }
  static constexpr uint16_t kWidth = 720;
  static constexpr uint16_t kHeight = 400;
  static constexpr int kAudioRate = VideoEncoder::kAudioRate;
  // The last picture (the credits) stays on for three seconds at the end.
  static constexpr uint64_t kHoldFrames = 210;

  VideoWriter() = default;
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts writing `file` (into a side file beside it, moved into place by
  // Finish); without sound when `with_sound` is false (a machine without
  // the card); with a `scale`, at that many times 720x540 with square pixels.
  // Returns empty or a one-line message.
  std::string Open(const std::filesystem::path& file, bool with_sound, uint32_t scale = 0);
  // For a stretch of a run: the video begins with the first frame it is
  // given instead of the clock's frame 0, and, with `hold` false, ends on
  // the stretch's last frame instead of holding it.
  void ForStretch(bool hold) {
    from_first_frame_ = true;
    hold_at_end_ = hold;
  }
  void Frame(const VgaFrame& frame) override;
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  // Ends both streams; with `keep` completes the video and moves it into
  // place, else leaves the name as it was. Returns the first failure or empty.
  std::string Finish(bool keep);

 private:
  // A frame as it came, kept until the picture thread has drawn it.
  struct Source {
    uint16_t Width = 0, Height = 0;
    std::vector<uint8_t> Indices;  // with Colours, when the frame came indexed
    std::vector<uint32_t> Colours;
    std::vector<uint32_t> Pixels;
  };
  static Source Copy(const VgaFrame& frame);
  void Draw(const Source& source);  // on the picture thread
  void HoldLastPicture();

  OutputFile output_;
  VideoEncoderModule module_;  // outlives the encoder it made
  std::unique_ptr<VideoEncoder> encoder_;
  std::unique_ptr<JobThread> pictures_;
  std::unique_ptr<JobThread> sound_;
  bool with_sound_ = false;
  // The picture thread's: the last picture at its own size, and its first
  // failure.
  std::vector<uint32_t> canvas_ = std::vector<uint32_t>(size_t{kWidth} * kHeight);
  uint16_t width_ = kWidth, height_ = kHeight;
  std::string picture_error_;
  std::string sound_error_;  // the sound thread's first failure
  uint64_t next_frame_ = 0;  // the first frame number not yet handed over
  bool from_first_frame_ = false;
  bool hold_at_end_ = true;
  uint64_t origin_ = 0;  // the frame clock's number of the video's frame 0
  bool have_picture_ = false;
  RateConverter converter_{kAudioRate};
  std::string error_;
};
