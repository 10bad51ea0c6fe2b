// DOS's conventional memory as the program sees it: a byte-granular first-fit
// heap with no bookkeeping inside the blocks, so that its free space can be
// set to the byte. Blocks are host memory owned by the heap.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "machine/platform.h"

class Heap {
 public:
  explicit Heap(uint32_t bytes);
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Everything free again and zeroed, as at program start.
  void Reset();
  // False, with *block untouched, when no free block is `size` bytes long.
  bool Allocate(uint32_t size, MemoryBlock* block);
  // Returns a block that Allocate handed out; anything else is ignored.
  void Free(MemoryBlock block);
  uint32_t LargestFree() const;
  uint32_t TotalFree() const;

 private:
  uint32_t size_;
  std::unique_ptr<uint8_t[]> memory_;
  std::map<uint32_t, uint32_t> free_;  // offset -> length, neighbours always merged
  std::map<uint32_t, uint32_t> used_;  // offset -> length
};
