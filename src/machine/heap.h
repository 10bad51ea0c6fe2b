// DOS's conventional memory as the program sees it: a byte-granular first-fit
// heap with no bookkeeping inside the blocks, so that its free space can be
// set to the byte. Blocks are host memory owned by the heap.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/platform.h"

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
  struct FreeMemory {
    void operator()(uint8_t* memory) const { std::free(memory); }
  };

  uint32_t size_;
  // Taken zeroed from the host (calloc maps fresh zero pages without writing
  // them), and only the part a run used is zeroed again: a new machine costs
  // next to nothing however large its heap.
  std::unique_ptr<uint8_t, FreeMemory> memory_;
  uint32_t touched_ = 0;               // bytes from offset 0 that a block has covered
  std::map<uint32_t, uint32_t> free_;  // offset -> length, neighbours always merged
  std::map<uint32_t, uint32_t> used_;  // offset -> length
};
