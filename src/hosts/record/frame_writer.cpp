#include "hosts/record/frame_writer.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "hosts/common/stop_signals.h"
#include "hosts/record/cpu_share.h"
#include "hosts/record/output_scale.h"
#include "support/png_encoder.h"
#include "support/side_files.h"

namespace fs = std::filesystem;

namespace {

// Where frames were staged before they went beside the folder.
const SideName kOldStaging{".frames.part-", ""};

bool HoldsFrameFiles(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (FrameWriter::IsFrameFileName(entry.path().filename().string())) return true;
  }
  return false;
}

}  // namespace

FrameWriter::~FrameWriter() { Finish(false); }

bool FrameWriter::IsFrameFileName(const std::string& name) {
  constexpr std::string_view kExtension = ".png";
  if (name.size() < 8 + kExtension.size() || !name.ends_with(kExtension)) return false;
  return std::all_of(name.begin(), name.end() - kExtension.size(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string FrameWriter::CheckFolder(const fs::path& folder, bool overwrite) {
  std::error_code error;
  if (!fs::exists(folder, error)) return {};
  if (!fs::is_directory(folder, error)) return folder.string() + " is there and is not a folder";
  if (OutputFolder::Locked(folder)) return BusyMessage(folder);
  if (!overwrite && HoldsFrameFiles(folder))
    return folder.string() + " already holds frame files (--overwrite replaces them)";
  return {};
}

std::string FrameWriter::BusyMessage(const fs::path& folder) {
  return "another recorder is writing frames into " + folder.string();
}

std::string FrameWriter::FileName(uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%08llu.png", static_cast<unsigned long long>(number));
  return name;
}

std::string FrameWriter::Open(const fs::path& folder, bool overwrite, uint32_t scale, bool* busy) {
  path_ = folder;
  scale_ = scale;
  bool taken = false;
  std::string message = folder_.Open(folder, taken);
  if (busy != nullptr) *busy = taken;
  if (taken) return BusyMessage(folder);
  if (!message.empty()) return message;
  // Seen again with the lock held: another recorder may have just finished.
  if (!overwrite && HoldsFrameFiles(folder)) {
    if (busy != nullptr) *busy = true;
    folder_.Discard();
    return folder.string() + " already holds frame files (--overwrite replaces them)";
  }
  // The workers allocate from the run's arena: an arena each kept the
  // high-water mark of its own encodes, about 0.6 MB a worker, and with two
  // the peak still moved by half a megabyte from run to run.
  ::mallopt(M_ARENA_MAX, 1);
  const StopSignalsBlocked for_the_run_alone;
  watch_ = AllowedCpus() > 2;
  for (unsigned i = 0; i < PoolSize(); ++i) workers_.emplace_back([this] { Work(); });
  return {};
}

// The machine says whether a frame changed; a frame that is flagged but shows
// the same pixels as the last one written (a palette write of equal colours,
// say) is not written again either. A new size is always a change. An
// indexed frame is trusted as flagged: the VGA flags it only when its pixels
// differ, and comparing its indices instead of 256 KiB of pixels keeps the
// run fast.
void FrameWriter::Frame(const VgaFrame& frame) {
  if (workers_.empty()) return;
  const bool same_size = frame.Width == last_width_ && frame.Height == last_height_;
  const bool indexed = frame.Indices != nullptr && frame.Colours != nullptr;
  if (have_last_ && same_size && !frame.Changed) return;
  if (!indexed && have_last_ && same_size && last_drawn_ && SameAsLastKept(frame)) return;
  Keep(frame, indexed);
  Job job{0, frame.Number, frame.Width, frame.Height, {}, {}};
  if (indexed) {
    // Written as it came, which spares the worker from finding the colours of
    // 64,000 pixels; copied with the lock free, so that no worker waits.
    job.Indexed = SpareIndexed();
    job.Indexed->Indices.assign(frame.Indices, frame.Indices + size_t{frame.Width} * frame.Height);
    std::copy_n(frame.Colours, job.Indexed->Colours.size(), job.Indexed->Colours.begin());
  } else {
    job.Drawn = last_drawn_;
  }
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < kQueueLimit; });
    job.Sequence = queued_++;
    queue_.push_back(std::move(job));
    waiting_.store(queue_.size(), std::memory_order_release);
    // A worker woken drains the queue before it sleeps again: waking one for
    // a few frames at a time spares the run most of the wake-ups, and while
    // a worker watches for frames nobody needs waking. Finish wakes them all
    // for the last few.
    wake = queue_.size() >= kWakeAt && !watching_;
  }
  if (wake) jobs_.notify_one();
}

std::unique_ptr<FrameWriter::IndexedFrame> FrameWriter::SpareIndexed() {
  std::lock_guard lock(mutex_);
  if (spare_indexed_.empty()) return std::make_unique<IndexedFrame>();
  std::unique_ptr<IndexedFrame> spare = std::move(spare_indexed_.back());
  spare_indexed_.pop_back();
  return spare;
}

std::string FrameWriter::Finish(bool keep) {
  if (!workers_.empty()) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    jobs_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }
  if (keep && error_.empty() && !folder_.Staging().empty()) {
    // The frames from before are replaced (there are none unless
    // --overwrite), and so are the hidden folders older versions wrote in.
    error_ = folder_.Commit(
        [](const std::string& name) { return IsFrameFileName(name) || kOldStaging.Matches(name); });
  }
  folder_.Discard();
  return keep ? error_ : std::string();
}

bool FrameWriter::SameAsLastKept(const VgaFrame& frame) const {
  const DrawnFrame& last = *last_drawn_;
  if (!last.Pixels.empty()) return std::equal(last.Pixels.begin(), last.Pixels.end(), frame.Pixels);
  for (size_t i = 0; i < last.Indices.size(); ++i) {
    if (last.Colours[last.Indices[i]] != frame.Pixels[i]) return false;
  }
  return true;
}

std::shared_ptr<const FrameWriter::DrawnFrame> FrameWriter::Drawn(const VgaFrame& frame) {
  auto drawn = std::make_shared<DrawnFrame>();
  const size_t count = size_t{frame.Width} * frame.Height;
  // Colours beyond 24 bits would index as their lower 24 and no longer
  // compare as themselves: such pixels are kept whole.
  const bool plain = std::none_of(frame.Pixels, frame.Pixels + count,
                                  [](uint32_t pixel) { return (pixel >> 24) != 0; });
  if (!plain || !IndexPixels(frame.Pixels, count, drawn->Indices, drawn->Colours)) {
    drawn->Indices = {};
    drawn->Colours = {};
    drawn->Pixels.assign(frame.Pixels, frame.Pixels + count);
  }
  return drawn;
}

void FrameWriter::Keep(const VgaFrame& frame, bool indexed) {
  have_last_ = true;
  last_width_ = frame.Width;
  last_height_ = frame.Height;
  last_drawn_.reset();
  if (indexed) return;
  // A drawn screen after pictures (the credits): their index buffers are
  // given back for the screen's own.
  {
    std::lock_guard lock(mutex_);
    std::vector<std::unique_ptr<IndexedFrame>>().swap(spare_indexed_);
  }
  last_drawn_ = Drawn(frame);
}

// One idle worker at a time stays awake for a while before it sleeps,
// taking the run's next frames without a wake-up, which cost the run a
// system call and another CPU's wake every few frames. Only with CPUs to
// spare: on one or two it would take the time of the run or of a worker.
void FrameWriter::Watch(std::unique_lock<std::mutex>& lock) {
  watching_ = true;
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + kWatchFor;
  // The clock is read every few dozen looks: reading it cost more than looking.
  for (unsigned looks = 1;
       waiting_.load(std::memory_order_acquire) == 0 && !closing_.load(std::memory_order_relaxed);
       ++looks) {
    if (looks % 32 == 0 && std::chrono::steady_clock::now() >= until) break;
    SpinPause();
  }
  lock.lock();
  watching_ = false;
}

unsigned FrameWriter::PoolSize() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostWorkers);
}

std::vector<uint8_t> FrameWriter::Encode(const Job& job) {
  const OutputSize size = scale_ != 0 ? ScaledSize(scale_) : OutputSize{job.Width, job.Height};
  // The frame's pixels or indices as they go into the file: enlarged for --scale.
  auto fitted = [&]<typename Pixel>(const std::vector<Pixel>& data, std::vector<Pixel>& enlarged) {
    if (scale_ == 0) return data.data();
    ScaleNearest(data.data(), job.Width, job.Height, size, enlarged);
    return static_cast<const Pixel*>(enlarged.data());
  };
  std::vector<uint8_t> indices;
  std::vector<uint32_t> pixels;
  if (job.Indexed) {
    const IndexedFrame& frame = *job.Indexed;
    const uint8_t* picture = fitted(frame.Indices, indices);
    if (auto compressed = compressed_.Compressed(size.Width, size.Height, picture))
      return PalettedPngFromCompressed(size.Width, size.Height, frame.Colours.data(), 256,
                                       *compressed);
    return EncodeIndexedPng(size.Width, size.Height, picture, frame.Colours.data());
  }
  const DrawnFrame& drawn = *job.Drawn;
  if (!drawn.Pixels.empty())
    return EncodePng(size.Width, size.Height, fitted(drawn.Pixels, pixels));
  return EncodePalettedPng(size.Width, size.Height, fitted(drawn.Indices, indices),
                           drawn.Colours.data(), drawn.Colours.size());
}

// Each worker encodes the next frame queued and writes its file. After a
// failure no later frame is encoded; frames before it still are, so the
// failure reported is the earliest frame's.
void FrameWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (watch_ && queue_.empty() && !closing_ && !watching_) Watch(lock);
    jobs_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    waiting_.store(queue_.size(), std::memory_order_release);
    // Help for the frames still waiting is woken from here, not by the run.
    const bool help = queue_.size() >= kWakeAt && !watching_;
    const bool failed_before = !error_.empty();
    lock.unlock();
    room_.notify_one();  // only the run waits for room
    if (help) jobs_.notify_one();
    const std::string name = FileName(job.Number);
    std::string error;
    // The hidden folder is this writer's own: no side file needed there.
    if (!failed_before) error = WriteNewPngFile(folder_.Staging() / name, Encode(job));
    // Named as the user knows it, not by the hidden folder.
    if (const std::string hidden = (folder_.Staging() / name).string(); !error.empty()) {
      if (const size_t at = error.find(hidden); at != std::string::npos)
        error.replace(at, hidden.size(), (path_ / name).string());
    }
    lock.lock();
    if (!error.empty() && job.Sequence < error_sequence_) {
      error_ = std::move(error);
      error_sequence_ = job.Sequence;
    }
    if (job.Indexed) spare_indexed_.push_back(std::move(job.Indexed));
  }
}
