// A thread of its own that runs the jobs it is given, one after another in
// the order they came. The giver waits only while a set number are queued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class JobThread {
 public:
  explicit JobThread(size_t most_queued);
  ~JobThread();  // as Finish
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  void Post(std::function<void()> job);
  // Runs every job queued and ends the thread.
  void Finish();

 private:
  void Run();

  size_t most_queued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool closing_ = false;
  std::thread thread_;
};
