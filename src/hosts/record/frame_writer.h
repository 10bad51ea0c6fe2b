// One PNG per displayed frame that differs from the one before, written by a
// worker thread so that encoding barely slows the run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/host_hooks.h"

class FrameWriter : public HostHooks {
 public:
  bool WantsTrace() const override { return false; }
  FrameWriter() = default;
  ~FrameWriter() override;
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Creates the folder (and its parents) and starts the worker; returns empty
  // or a one-line message.
  std::string Open(const std::filesystem::path& folder);
  void Frame(const VgaFrame& frame) override;
  // Waits for every queued frame; returns the first failure or empty.
  std::string Finish();

  // "00001234.png": the frame number in 8 digits (more once it needs them).
  static std::string FileName(uint64_t number);

 private:
  struct Job {
    uint64_t Number;
    uint16_t Width, Height;
    std::vector<uint32_t> Pixels;  // unless the frame came as indices
    std::vector<uint8_t> Indices;  // with Colours, when the frame came indexed
    std::vector<uint32_t> Colours;
  };

  bool SameAsLastKept(const VgaFrame& frame) const;
  void Keep(const VgaFrame& frame, bool indexed);
  void Work();

  static constexpr size_t kQueueLimit = 16;  // frames waiting; the run waits beyond

  std::filesystem::path folder_;
  bool have_last_ = false;
  bool have_pixels_ = false;  // last_pixels_ holds the last frame kept
  uint16_t last_width_ = 0, last_height_ = 0;
  std::vector<uint32_t> last_pixels_;

  std::mutex mutex_;
  std::condition_variable queue_changed_;
  std::deque<Job> queue_;
  std::vector<std::vector<uint32_t>> spare_;  // pixel buffers for reuse
  bool closing_ = false;
  std::string error_;
  std::thread worker_;
};
