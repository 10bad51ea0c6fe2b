// What the platform operations pass around, as the emulated PC defines it.
// The DOS build has its own (platform/dos/); the build's include path picks one.
#pragma once

#include <cstdint>

// A block is a bounded view of host memory.
struct MemoryBlock {
  uint8_t* Base;
  uint32_t Size;
};

// Reading and writing a block cost no machine time, so they are plain inline
// accesses here: the system reads a picture's or a dissolve's bytes one at a
// time, and a call each would cost more than the read.
inline uint8_t BlockRead(MemoryBlock block, uint32_t offset) {
  return offset < block.Size ? block.Base[offset] : 0;
}
inline void BlockWrite(MemoryBlock block, uint32_t offset, uint8_t value) {
  if (offset < block.Size) block.Base[offset] = value;
}

// A vector holds a handler; a handler is a plain function.
using InterruptHandler = void (*)();
