/*
 * Passes bytes from the run to the file through two blocks that trade places. Add fills one, and
 * HandOver swaps it with the other once Run has written that out. to_write_, closing_ and
 * dropping_ change under the mutex, while filled_ is touched only on the caller's side and needs
 * no lock. End closes and joins the thread.
 */
#include "hosts/record/write_behind.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hosts/common/stop_signals.h"
#include "hosts/record/cpu_share.h"

WriteBehind::WriteBehind(OutputFile& file, size_t block_bytes)
    : file_(file), filling_(block_bytes), writing_(block_bytes) {
  spin_ = AllowedCpus() >= 2;
  // A new thread inherits the signal mask, so the block must be in place before the thread starts.
  const StopSignalsBlocked for_the_run_alone;
  thread_ = std::thread([this] { Run(); });
}

WriteBehind::~WriteBehind() { Stop(); }

void WriteBehind::Add(const void* bytes, size_t count) {
  const auto* next = static_cast<const std::byte*>(bytes);
  while (count > 0) {
    const size_t now = std::min(count, filling_.size() - filled_);
    std::memcpy(filling_.data() + filled_, next, now);
    filled_ += now;
    next += now;
    count -= now;
    // Emptying a full block at once leaves room for the next pass: with blocks of 4, adding 10
    // bytes copies 4, 4 and 2.
    if (filled_ == filling_.size()) HandOver();
  }
}

// Spins while the writer is busy, up to about the time two blocks take.
void WriteBehind::AwaitTheWriter() {
  constexpr auto kLongestSpin = std::chrono::microseconds(100);
  const auto until = std::chrono::steady_clock::now() + kLongestSpin;
  while (writing_now_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
    SpinPause();
  }
}

void WriteBehind::HandOver() {
  if (spin_ && writing_now_.load(std::memory_order_acquire)) AwaitTheWriter();
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return to_write_ == 0; });
    // With to_write_ at 0 the thread is not using writing_, so the blocks can change places
    // without a copy.
    filling_.swap(writing_);
    to_write_ = filled_;
    writing_now_.store(true, std::memory_order_relaxed);
  }
  changed_.notify_all();
  filled_ = 0;
}

void WriteBehind::Finish() { End(true); }

void WriteBehind::Stop() { End(false); }

void WriteBehind::End(bool write_the_rest) {
  if (!thread_.joinable()) return;
  if (write_the_rest && filled_ > 0) HandOver();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    dropping_ = !write_the_rest;
  }
  filled_ = 0;
  changed_.notify_all();
  thread_.join();
}

// A block handed over before the close is written, unless Stop came first:
// then the thread ends after the write it is in.
void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || to_write_ > 0; });
    // After Finish a waiting block is still written, and the next pass finds to_write_ at 0 and
    // returns.
    if (to_write_ == 0 || dropping_) return;
    lock.unlock();
    file_.Write(writing_.data(), to_write_);
    if (!file_.Error().empty()) failed_.store(true, std::memory_order_relaxed);
    lock.lock();
    to_write_ = 0;
    writing_now_.store(false, std::memory_order_release);
    changed_.notify_all();
  }
}
