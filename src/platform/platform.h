// The platform operations: everything the system may ask of the PC it runs on.
//
// This header is all the system knows of the PC beneath it. The emulated PC
// (src/machine) implements it and so does the real-mode DOS layer (src/dos);
// neither knows the other. It stays plain enough for both: fixed-width
// integers, plain structs and functions, no standard containers, no exceptions
// visible to the caller.
//
// Every operation is a point at which the machine advances its clock by the
// operation's cost and, while interrupts are enabled, delivers any interrupt
// that has fallen due.
#pragma once

#include <cstdint>

// MemoryBlock and InterruptHandler are each platform's own: platform/emulated/
// for the emulated PC, platform/dos/ for the real one. The build puts one of
// the two folders on the include path. The system only passes them on and
// reads a block's Size.
#include "platform_types.h"

// ---- Big buffers ----------------------------------------------------------
// A block is a bounded view of memory. Reads outside it return 0 and writes
// outside it are ignored, so a malformed file can never carry the system past
// the end of a buffer (a guard of ours, docs/system.md). Static storage behind a block is named
// ...Storage and is touched only through its block: on DOS it lies outside the data segment.
MemoryBlock MakeBlock(uint8_t* base, uint32_t size);
uint8_t BlockRead(MemoryBlock block, uint32_t offset);
void BlockWrite(MemoryBlock block, uint32_t offset, uint8_t value);
// Sets count bytes from offset; the part past the block's end is dropped.
void BlockFill(MemoryBlock block, uint32_t offset, uint32_t count, uint8_t value);

// Little-endian; a byte outside the block reads 0, as BlockRead's do.
inline uint16_t BlockReadWord(MemoryBlock block, uint32_t offset) {
  const uint32_t high = offset + 1;  // wraps past the end of the range: reads 0
  return static_cast<uint16_t>(BlockRead(block, offset) |
                               (high > offset ? BlockRead(block, high) << 8 : 0));
}

// ---- I/O ports --------------------------------------------------------------
uint8_t PortRead8(uint16_t port);
void PortWrite8(uint16_t port, uint8_t value);
void PortWrite16(uint16_t port, uint16_t value);

// One poll of a register behind an index port: SelectValue written to
// SelectPort SelectWrites times, IndexValue to IndexPort, then DataPort read.
struct PortPoll {
  uint16_t SelectPort;
  uint8_t SelectValue;
  uint8_t SelectWrites;
  uint16_t IndexPort;
  uint8_t IndexValue;
  uint16_t DataPort;
  uint8_t Mask;
};
// Polls until a read has a bit of Mask set, at most `limit` times; true when
// one did. Exactly the accesses of the plain loop, one poll after another;
// the emulated PC may move its clock over polls whose answers it foresees.
bool PollPortUntilSet(const PortPoll* poll, uint16_t limit);

// A memory reached through an index port: a byte's address goes as 16 bits
// to WordPort after LowIndex is written to IndexPort, its bits 23..16 to
// BytePort after HighIndex, then the byte itself to DataPort.
struct IndexedMemoryPorts {
  uint16_t IndexPort;
  uint8_t LowIndex;
  uint16_t WordPort;
  uint8_t HighIndex;
  uint16_t BytePort;
  uint16_t DataPort;
};
// Writes count bytes of `block` from `offset` on, each plus `add` (wrapping),
// to the addresses from `address` on: five port writes a byte, in that order.
// The emulated PC may take the bytes between which nothing else could
// happen in one step.
void PortWriteIndexedBytes(const IndexedMemoryPorts* ports, uint32_t address, MemoryBlock block,
                           uint32_t offset, uint32_t count, uint8_t add);

// ---- Interrupts -------------------------------------------------------------
// Raising a software interrupt runs the vector's handler and returns after it.

InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);
void RaiseInterrupt(uint8_t vector);
void DisableInterrupts();
void EnableInterrupts();
// The interrupt flag as it stands: true when interrupts are enabled.
bool SaveInterruptState();
void RestoreInterruptState(bool enabled);

// ---- Video BIOS and frame buffer --------------------------------------------
void BiosSetVideoMode(uint8_t mode);  // 03h or 13h
void FrameBufferWrite(uint16_t offset, uint8_t value);
// Fills count bytes from offset; the part past offset 65,535 is dropped.
void FrameBufferFill(uint32_t offset, uint32_t count, uint8_t value);

// ---- Keyboard and time --------------------------------------------------------
bool KeyWaiting();  // the key stays in the buffer
void DelayMilliseconds(uint16_t milliseconds);

// ---- Heap -------------------------------------------------------------------
// Returns false (and leaves *block untouched) when no free block is that large.
bool HeapAllocate(uint32_t size, MemoryBlock* block);
void HeapFree(MemoryBlock block);
uint32_t HeapLargestFree();

// ---- Files ------------------------------------------------------------------
// Every file operation returns 0 on success, else the DOS error number
// (2 not found, 3 path not found, 4 too many open files, 5 access denied,
// 6 invalid handle). A read that delivers fewer bytes than asked returns
// kShortRead, a console write that takes fewer kShortWrite: the numbers DOS
// programs report for a disk read and a disk write error.
using FileHandle = uint16_t;
constexpr uint16_t kShortRead = 100;
constexpr uint16_t kShortWrite = 101;

uint16_t FileOpenRead(const char* name, FileHandle* handle);
uint16_t FileRead(FileHandle handle, uint8_t* destination, uint16_t count);
uint16_t FileReadBlock(FileHandle handle, MemoryBlock block, uint32_t offset, uint32_t count);
uint16_t FileSeek(FileHandle handle, uint32_t position);
uint16_t FileClose(FileHandle handle);

// ---- Text console -----------------------------------------------------------
// Bytes are code page 437; CR and LF act as the BIOS teletype does.
void ConsoleClear();
uint16_t ConsoleWrite(const uint8_t* bytes, uint16_t count);

// ---- Process ------------------------------------------------------------------
[[noreturn]] void ProcessExit(uint8_t code);
