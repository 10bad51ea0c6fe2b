/*
 * Runs posted jobs in order on one thread; a single condition variable serves both the giver
 * waiting for room and the thread waiting for work, hence notify_all.
 */
#include "hosts/record/job_thread.h"

JobThread::JobThread(size_t most_queued) : most_queued_(most_queued), thread_([this] { Run(); }) {}

JobThread::~JobThread() { Finish(); }

void JobThread::Post(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  // With most_queued_ at 0 this wait would never end.
  changed_.wait(lock, [this] { return queue_.size() < most_queued_; });
  queue_.push_back(std::move(job));
  changed_.notify_all();
}

void JobThread::Finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void JobThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // Closing alone does not end the loop: jobs still queued run first.
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    lock.unlock();
    job();
    lock.lock();
  }
}
