// What the platform operations pass around, as the emulated PC defines it.
// The DOS build has its own (platform/dos/); the build's include path picks one.
#pragma once

#include <cstdint>

// A block is a bounded view of host memory.
struct MemoryBlock {
  uint8_t* Base;
  uint32_t Size;
};

// A vector holds a handler; a handler is a plain function.
using InterruptHandler = void (*)();
