// What the platform operations pass around on a real PC in real mode.
//
// g++ -m16 pointers are offsets in the program's data segment, so a block
// names its own segment; a vector holds a segment:offset pair that may point
// anywhere in the first megabyte.
#pragma once

#include <cstdint>

// Size bytes from Segment:Offset. Blocks from DOS start at offset 0; a view
// of static storage keeps the offset within its first paragraph, so every
// byte of a block is reached with Segment + (n >> 4) and an offset below 16 + 15.
struct MemoryBlock {
  uint16_t Segment;
  uint16_t Offset;
  uint32_t Size;
};

// A vector's contents as the interrupt table holds it (segment in the high
// word), or a handler of ours: a function the interrupt stub runs on its own
// stack. The system never looks inside; it saves, passes and restores.
struct InterruptHandler {
  InterruptHandler() = default;
  InterruptHandler(void (*function)())
      : FarAddress(0), Function(function) {}  // NOLINT: a handler is a function
  uint32_t FarAddress;
  void (*Function)();
};
