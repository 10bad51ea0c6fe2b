/*
 * Passes buffers from the run to a pipe through one queue under one mutex. Send adds a buffer; the
 * Feed thread takes it out, writes it with the mutex released, and may keep its storage for
 * TakeBuffer. After a failed write, later sends drop their bytes.
 */
#include "hosts/record/pipe_feeder.h"

#include <atomic>

#include "hosts/record/child_process.h"

namespace {
constexpr size_t kMostSpare = 4;
}  // namespace

// The thread starts during construction and uses the other members at once, so thread_ must stay
// declared last.
PipeFeeder::PipeFeeder(int fd, size_t most_queued)
    : fd_(fd), most_queued_(most_queued), thread_([this] { Feed(); }) {}

PipeFeeder::~PipeFeeder() { Close(); }

std::vector<uint8_t> PipeFeeder::TakeBuffer() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::vector<uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void PipeFeeder::Send(std::vector<uint8_t> bytes) {
  Send(std::make_shared<std::vector<uint8_t>>(std::move(bytes)));
}

void PipeFeeder::Send(Shared bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return most_queued_ == 0 || queue_.size() < most_queued_; });
  if (failed_) return;
  queue_.push_back(std::move(bytes));
  changed_.notify_all();
}

bool PipeFeeder::Close() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  return !failed_;
}

void PipeFeeder::Feed() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // Empty here means closing: what was queued before Close is written first.
    if (queue_.empty()) return;
    Shared bytes = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    const bool sent = WriteAll(fd_, bytes->data(), bytes->size());
    lock.lock();
    if (!sent) {
      failed_ = true;  // the reader has gone: drop the rest
      queue_.clear();
    }
    // Nobody else holds the bytes any more: the buffer may be filled again.
    if (bytes.use_count() == 1 && spare_.size() < kMostSpare) {
      std::atomic_thread_fence(std::memory_order_acquire);  // after the sender's release
      spare_.push_back(std::move(*bytes));
    }
    changed_.notify_all();
  }
}
