#include "machine/keyboard.h"

void Keyboard::Schedule(Time at, uint16_t key) { scheduled_.emplace(at, key); }

void Keyboard::Arrive(Time now) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
    Push(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
  }
}

void Keyboard::Push(uint16_t key) {
  const int next = (tail_ + 1) % kRingSize;
  if (next == head_) {  // one slot stays free so that full and empty differ
    ++dropped_;
    return;
  }
  ring_[tail_] = key;
  tail_ = next;
}
