// Bytes in other segments, through FS. g++ keeps DS, ES and SS for itself
// (ES = DS in its own string instructions), so FS is free for this; the
// interrupt stub saves it.
#pragma once

#include <cstdint>

__attribute__((always_inline)) inline uint8_t FarRead(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

__attribute__((always_inline)) inline void FarWrite(uint16_t segment, uint16_t offset,
                                                    uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
               :
               : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
               : "memory");
}

// count bytes (at most 65,536 - offset) of value from segment:offset, with ES
// swapped in for one string store.
__attribute__((always_inline)) inline void FarFill(uint16_t segment, uint16_t offset,
                                                   uint32_t count, uint8_t value) {
  uint32_t destination = offset;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\taddr32 rep stosb\n\tpopw %%es"
               : "+D"(destination), "+c"(count)
               : "r"(segment), "a"(value)
               : "memory");
}
