// Feeds a pipe from a thread of its own, so that the run never waits on the
// reader except when the reader is a set number of buffers behind.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PipeFeeder {
 public:
  // Writes to `fd`, which stays the caller's to close after Close. With
  // `most_queued` 0 the queue has no bound.
  PipeFeeder(int fd, size_t most_queued);
  ~PipeFeeder();  // as Close
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  // Bytes that may stand in the queue more than once (a picture repeated),
  // shared rather than copied; they must not change while queued.
  using Shared = std::shared_ptr<std::vector<uint8_t>>;

  // A buffer to fill and Send, reused from earlier sends where one is free.
  std::vector<uint8_t> TakeBuffer();
  // Queues the bytes; waits while the queue is full.
  void Send(std::vector<uint8_t> bytes);
  void Send(Shared bytes);
  // Writes what is queued and returns whether every write reached the reader.
  bool Close();

 private:
  void Feed();

  int fd_;
  size_t most_queued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Shared> queue_;
  std::vector<std::vector<uint8_t>> spare_;
  bool closing_ = false;
  bool failed_ = false;
  std::thread thread_;
};
