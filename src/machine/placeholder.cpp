// Stand-ins until the machine lands: lets the rest link. Delete when the real
// definitions exist.
#include "machine/platform.h"

MemoryBlock MakeBlock(uint8_t* base, uint32_t size) { return MemoryBlock{base, size}; }
// An offset at or past Size reads as 0, so Base is never touched when Size is 0.
uint8_t BlockRead(MemoryBlock b, uint32_t o) { return o < b.Size ? b.Base[o] : 0; }
// Low byte first: 34h then 12h gives 1234h. A word starting on the block's last byte gets 0 as its
// high byte.
uint16_t BlockReadWord(MemoryBlock b, uint32_t o) {
  return static_cast<uint16_t>(BlockRead(b, o) | BlockRead(b, o + 1) << 8);
}
void BlockWrite(MemoryBlock b, uint32_t o, uint8_t v) {
  if (o < b.Size) b.Base[o] = v;
}
// Every bit reads as set, so a loop waiting for a bit to clear would never end.
uint8_t PortRead8(uint16_t) { return 0xFF; }
void PortWrite8(uint16_t, uint8_t) {}
void PortWrite16(uint16_t, uint16_t) {}
InterruptHandler GetInterruptVector(uint8_t) { return nullptr; }
void SetInterruptVector(uint8_t, InterruptHandler) {}
void RaiseInterrupt(uint8_t) {}
void DisableInterrupts() {}
void EnableInterrupts() {}
// Reports true even after DisableInterrupts, as no flag is kept.
bool SaveInterruptState() { return true; }
void RestoreInterruptState(bool) {}
void BiosSetVideoMode(uint8_t) {}
void FrameBufferWrite(uint16_t, uint8_t) {}
void FrameBufferFill(uint32_t, uint32_t, uint8_t) {}
bool KeyWaiting() { return false; }
void DelayMilliseconds(uint16_t) {}
// Refuses every size and leaves the caller's block unwritten, in line with HeapLargestFree's 0.
bool HeapAllocate(uint32_t, MemoryBlock*) { return false; }
void HeapFree(MemoryBlock) {}
uint32_t HeapLargestFree() { return 0; }
// Nonzero means failure; the handle is left unwritten.
uint16_t FileOpenRead(const char*, FileHandle*) { return 2; }
uint16_t FileRead(FileHandle, uint8_t*, uint16_t) { return 6; }
uint16_t FileReadBlock(FileHandle, MemoryBlock, uint32_t, uint32_t) { return 6; }
uint16_t FileSeek(FileHandle, uint32_t) { return 6; }
uint16_t FileClose(FileHandle) { return 6; }
void ConsoleClear() {}
// Reports success although the bytes are discarded.
uint16_t ConsoleWrite(const uint8_t*, uint16_t) { return 0; }
// Traps rather than returns, so the exit code is lost.
void ProcessExit(uint8_t) { __builtin_trap(); }
