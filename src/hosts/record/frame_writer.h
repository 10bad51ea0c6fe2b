// One PNG per displayed frame that differs from the one before, encoded and
// written by a small pool of worker threads so that encoding barely slows
// the run. Each worker writes its file as soon as it is encoded, in any
// order (the new set is hidden until it is swapped in whole): waiting for
// the frames before it made the writes one long chain.
//
// The frames go into an OutputFolder, built beside the target folder and
// swapped in whole by Finish: until then frame files already there stay as
// they were, also when the recorder is killed, and a run that is not kept
// leaves the folder as it found it; two recorders never mix their frames.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/record/index_cache.h"
#include "machine/host_hooks.h"
#include "support/output_folder.h"

class FrameWriter : public HostHooks {
 public:
  bool WantsTrace() const override { return false; }
  bool WantsPixelsOfIndexedFrames() const override { return false; }
  FrameWriter() = default;
  ~FrameWriter() override;
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // What stands against writing frames into `folder`: something there that
  // is not a folder, frame files from before (unless `overwrite`), or another
  // writer at work in it. Empty when nothing does.
  static std::string CheckFolder(const std::filesystem::path& folder, bool overwrite);

  // Creates the folder (and its parents), locks it and starts the worker;
  // returns empty or a one-line message, with `busy` set when another
  // recorder has the folder or has just filled it. With `overwrite` the frame
  // files from before are replaced when the new ones are kept; with a `scale`
  // the frames are that many times 720x540, square pixels at 4:3.
  std::string Open(const std::filesystem::path& folder, bool overwrite = false, uint32_t scale = 0,
                   bool* busy = nullptr);
  void Frame(const VgaFrame& frame) override;
  // Waits for every queued frame; with `keep` swaps them in as the folder's
  // frames, else removes them (and the folder, when this writer made it).
  // Returns the failure of the earliest frame that failed, or empty.
  std::string Finish(bool keep);

  // "00001234.png": the frame number in 8 digits (more once it needs them).
  static std::string FileName(uint64_t number);
  // Whether `name` is one FileName gives.
  static bool IsFrameFileName(const std::string& name);

 private:
  // A frame that came as pixels (text mode), kept as the worker encodes it:
  // as palette indices with their colours where it has at most 256 colours,
  // a quarter of the memory, else as the pixels.
  struct DrawnFrame {
    std::vector<uint8_t> Indices;
    std::vector<uint32_t> Colours;
    std::vector<uint32_t> Pixels;  // when there are more colours
  };

  // A frame that came indexed, as it came; kept for the next such frame
  // once written, so the run allocates nothing for it.
  struct IndexedFrame {
    std::vector<uint8_t> Indices;
    std::array<uint32_t, 256> Colours;
  };

  struct Job {
    uint64_t Sequence;  // the order in which the frame came
    uint64_t Number;
    uint16_t Width, Height;
    // Unless the frame came as indices; the same as last_drawn_ while no
    // later frame was kept, so such a frame is held once.
    std::shared_ptr<const DrawnFrame> Drawn;
    std::unique_ptr<IndexedFrame> Indexed;  // when the frame came indexed
  };

  bool SameAsLastKept(const VgaFrame& frame) const;
  static std::shared_ptr<const DrawnFrame> Drawn(const VgaFrame& frame);
  void Keep(const VgaFrame& frame, bool indexed);
  std::unique_ptr<IndexedFrame> SpareIndexed();
  void Work();
  void Watch(std::unique_lock<std::mutex>& lock);
  std::vector<uint8_t> Encode(const Job& job);
  static unsigned PoolSize();

  // Frames waiting; the run waits beyond. With a worker watching for them
  // the run seldom waits at all, and each one waiting holds its indices.
  static constexpr size_t kQueueLimit = 4;
  static constexpr size_t kWakeAt = 3;  // frames waiting before a worker is woken
  static constexpr unsigned kMostWorkers = 6;
  // How long an idle worker watches for the next frame before it sleeps.
  static constexpr std::chrono::microseconds kWatchFor{300};

  static std::string BusyMessage(const std::filesystem::path& folder);

  std::filesystem::path path_;  // as named
  OutputFolder folder_;
  uint32_t scale_ = 0;
  bool have_last_ = false;
  uint16_t last_width_ = 0, last_height_ = 0;
  std::shared_ptr<const DrawnFrame> last_drawn_;  // the last frame kept, if it came as pixels

  std::mutex mutex_;
  std::condition_variable jobs_;  // a job queued, or closing
  std::condition_variable room_;  // room in the queue
  std::deque<Job> queue_;
  uint64_t queued_ = 0;  // jobs queued so far: the next one's sequence
  std::vector<std::unique_ptr<IndexedFrame>> spare_indexed_;  // for reuse
  // About 40 of the default show's pictures: three in five of its frames
  // show indices an earlier frame had, most of them not the frame before.
  CompressedIndexCache compressed_{1 << 18};
  std::atomic<bool> closing_ = false;
  bool watch_ = false;               // an idle worker may watch for frames awake
  bool watching_ = false;            // one does
  std::atomic<size_t> waiting_ = 0;  // queue_.size(), for the watching worker
  std::string error_;
  uint64_t error_sequence_ = UINT64_MAX;  // the frame error_ is about: the earliest that failed
  std::vector<std::thread> workers_;
};
