#include "hosts/record/frame_writer.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "hosts/record/png_file.h"

FrameWriter::~FrameWriter() { Finish(); }

std::string FrameWriter::FileName(uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%08llu.png", static_cast<unsigned long long>(number));
  return name;
}

std::string FrameWriter::Open(const std::filesystem::path& folder) {
  folder_ = folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    return "cannot create the folder " + folder.string() + ": " +
           (error ? error.message() : "not a folder");
  }
  worker_ = std::thread([this] { Work(); });
  return {};
}

// The machine says whether a frame changed; a frame that is flagged but shows
// the same pixels as the last one written (a palette write of equal colours,
// say) is not written again either. A new size is always a change. An
// indexed frame is trusted as flagged: the VGA flags it only when its pixels
// differ, and comparing its indices instead of 256 KiB of pixels keeps the
// run fast.
void FrameWriter::Frame(const VgaFrame& frame) {
  if (!worker_.joinable()) return;
  const bool same_size = frame.Width == last_width_ && frame.Height == last_height_;
  const bool indexed = frame.Indices != nullptr && frame.Colours != nullptr;
  if (have_last_ && same_size && !frame.Changed) return;
  if (!indexed && have_last_ && same_size && have_pixels_ && SameAsLastKept(frame)) return;
  Keep(frame, indexed);
  std::unique_lock lock(mutex_);
  queue_changed_.wait(lock, [this] { return queue_.size() < kQueueLimit; });
  Job job{frame.Number, frame.Width, frame.Height, {}, {}, {}};
  const size_t count = size_t{frame.Width} * frame.Height;
  if (indexed) {
    // Written as it came, which spares the worker from finding the colours of
    // 64,000 pixels.
    job.Indices.assign(frame.Indices, frame.Indices + count);
    job.Colours.assign(frame.Colours, frame.Colours + 256);
  } else {
    if (!spare_.empty()) {
      job.Pixels = std::move(spare_.back());
      spare_.pop_back();
    }
    job.Pixels.assign(frame.Pixels, frame.Pixels + count);
  }
  queue_.push_back(std::move(job));
  queue_changed_.notify_all();
}

std::string FrameWriter::Finish() {
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    queue_changed_.notify_all();
    worker_.join();
  }
  return error_;
}

bool FrameWriter::SameAsLastKept(const VgaFrame& frame) const {
  return std::equal(last_pixels_.begin(), last_pixels_.end(), frame.Pixels);
}

void FrameWriter::Keep(const VgaFrame& frame, bool indexed) {
  have_last_ = true;
  last_width_ = frame.Width;
  last_height_ = frame.Height;
  have_pixels_ = !indexed;
  if (!indexed)
    last_pixels_.assign(frame.Pixels, frame.Pixels + size_t{frame.Width} * frame.Height);
}

void FrameWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queue_changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    queue_changed_.notify_all();
    bool failed = !error_.empty();
    lock.unlock();
    std::string error;
    if (!failed && !job.Indices.empty()) {
      error = WriteIndexedPng(folder_ / FileName(job.Number), job.Width, job.Height,
                              job.Indices.data(), job.Colours.data());
    } else if (!failed) {
      error = WritePng(folder_ / FileName(job.Number), job.Width, job.Height, job.Pixels.data());
    }
    lock.lock();
    if (error_.empty()) error_ = std::move(error);
    if (!job.Pixels.empty()) spare_.push_back(std::move(job.Pixels));
  }
}
