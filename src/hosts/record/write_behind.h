// An output file's writing on a thread of its own, one block behind the run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "support/output_file.h"

// The run fills one block while the thread writes the other, so that the
// file's writing (on tmpfs nearly all of it the kernel taking pages for the
// file) overlaps the making of the sound instead of following it. The run
// waits only when it has filled its block before the other is written; where
// the two threads may run on CPUs of their own it first spins for a moment,
// since a write is nearly done by then and a thread put to sleep takes far
// longer to wake (measured: 1 ms of the default song's 33).
//
// While one lives, the file is the thread's: its owner calls none of the
// file's operations until Finish or Stop. Every write is the file's own,
// checked as ever: the first failure stays in the file's Error(), and the
// writes after it do nothing. The bytes reach the file in the order they
// came, whatever the blocks' size.
class WriteBehind {
 public:
  // Starts the thread; the stop signals stay the run's thread's.
  WriteBehind(OutputFile& file, size_t block_bytes);
  ~WriteBehind();  // as Stop
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  void Add(const void* bytes, size_t count);
  // Hands over what is held, waits until every block is written and ends
  // the thread: the file is its owner's again.
  void Finish();
  // Ends the thread once the block in hand is written, dropping the rest:
  // for an output that is to be discarded.
  void Stop();
  // A write has failed (the message is the file's): adding more is useless.
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  void HandOver();
  void AwaitTheWriter();
  void End(bool write_the_rest);
  void Run();

  OutputFile& file_;
  std::vector<std::byte> filling_, writing_;
  size_t filled_ = 0;
  size_t to_write_ = 0;  // bytes of writing_ handed over, 0 while the thread is idle
  std::atomic<bool> writing_now_{false};  // to_write_ > 0, for the spin
  bool spin_ = false;                     // two CPUs or more to run on
  bool closing_ = false;
  bool dropping_ = false;  // closing without writing what is handed over
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};
