/*
 * Hands out byte ranges of one host buffer and tracks them outside it, in two maps keyed by
 * offset. Allocate moves a range from the free map to the used one; Free moves it back and merges
 * it with free neighbours. Together the maps cover the whole buffer without overlap.
 */
#include "machine/heap.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

// calloc may return null for zero bytes, so an empty heap asks for one and null can only mean
// failure.
Heap::Heap(uint32_t bytes)
    : size_(bytes), memory_(static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1))) {
  if (!memory_) throw std::bad_alloc();
  Reset();
}

void Heap::Reset() {
  if (touched_ > 0) std::memset(memory_.get(), 0, touched_);
  touched_ = 0;
  free_.clear();
  used_.clear();
  if (size_ > 0) free_.emplace(0, size_);
}

bool Heap::Allocate(uint32_t size, MemoryBlock* block) {
  // An empty request always succeeds and owns no memory.
  if (size == 0) {
    *block = MakeBlock(nullptr, 0);
    return true;
  }
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < size) continue;
    const uint32_t offset = it->first;
    const uint32_t rest = it->second - size;
    free_.erase(it);
    if (rest > 0) free_.emplace(offset + size, rest);
    used_.emplace(offset, size);
    // Free never lowers this mark, so Reset also zeroes blocks already returned.
    if (offset + size > touched_) touched_ = offset + size;
    *block = MakeBlock(memory_.get() + offset, size);
    return true;
  }
  return false;
}

void Heap::Free(MemoryBlock block) {
  if (block.Base == nullptr || size_ == 0) return;
  const auto base = reinterpret_cast<uintptr_t>(memory_.get());
  const auto address = reinterpret_cast<uintptr_t>(block.Base);
  if (address < base || address >= base + size_) return;
  // Only a block's exact start matches, so a second Free or a pointer into its middle changes
  // nothing.
  const auto used = used_.find(static_cast<uint32_t>(address - base));
  if (used == used_.end()) return;
  uint32_t offset = used->first;
  uint32_t length = used->second;
  used_.erase(used);
  // With 0..9 and 30..99 free, returning 10..29 first joins the range after it, then the one
  // before, leaving a single entry of 100 bytes.
  auto next = free_.lower_bound(offset);
  if (next != free_.end() && offset + length == next->first) {
    length += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    const auto before = std::prev(next);
    if (before->first + before->second == offset) {
      offset = before->first;
      length += before->second;
      free_.erase(before);
    }
  }
  free_.emplace(offset, length);
}

// Since free neighbours are merged, this is also the largest request Allocate can meet; 0 when
// nothing is free.
uint32_t Heap::LargestFree() const {
  uint32_t largest = 0;
  for (const auto& [offset, length] : free_)
    if (length > largest) largest = length;
  return largest;
}

uint32_t Heap::TotalFree() const {
  uint32_t total = 0;
  for (const auto& [offset, length] : free_) total += length;
  return total;
}
