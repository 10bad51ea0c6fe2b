// The platform operations on the emulated PC. Each takes effect at the
// present machine time, then advances the clock by its cost.
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "machine/costs.h"
#include "machine/machine_core.h"
#include "machine/vga/vga.h"

namespace {

// The machine has two globals, both per thread. This one is the machine whose
// Run is in progress on this thread: platform operations are free functions,
// as on the real PC, so this is how they find their machine. The other is the
// card's spare memory block (gf1/gf1_memory.cpp): the memory of the last card
// taken down on the thread, handed to the next card of the same size.
thread_local MachineCore* running_machine = nullptr;

MachineCore& Core() { return CurrentMachineCore(); }

}  // namespace

MachineCore& CurrentMachineCore() {
  if (running_machine == nullptr) {
    std::fputs("quarrytone: a platform operation was called outside Machine::Run\n", stderr);
    std::abort();
  }
  return *running_machine;
}

RunningMachine::RunningMachine(MachineCore* core) : previous_(running_machine) {
  running_machine = core;
}
RunningMachine::~RunningMachine() { running_machine = previous_; }

// ---- Blocks: plain memory, no cost, never past the end ----------------------
MemoryBlock MakeBlock(uint8_t* base, uint32_t size) {
  return MemoryBlock{base, base != nullptr ? size : 0};
}

void BlockFill(MemoryBlock block, uint32_t offset, uint32_t count, uint8_t value) {
  if (offset >= block.Size) return;
  std::fill_n(block.Base + offset, std::min(count, block.Size - offset), value);
}

// ---- Ports -----------------------------------------------------------------
uint8_t PortRead8(uint16_t port) { return Core().ReadPort(port); }

namespace {
// A write to the timer may move its next pulse, which the clock watches for.
bool IsTimerPort(uint16_t port) { return port >= Pit::kChannel0Port && port <= Pit::kControlPort; }
}  // namespace

void PortWrite8(uint16_t port, uint8_t value) {
  MachineCore& core = Core();
  core.IoBus().Out(port, value, core.Now());
  if (IsTimerPort(port)) [[unlikely]]
    core.RescheduleEvents();
  core.Advance(costs::kPortAccess);
}

void PortWrite16(uint16_t port, uint16_t value) {
  MachineCore& core = Core();
  core.IoBus().Out16(port, value, core.Now());
  // The high byte goes to the next port.
  if (IsTimerPort(port) || IsTimerPort(static_cast<uint16_t>(port + 1))) [[unlikely]]
    core.RescheduleEvents();
  core.Advance(costs::kPortAccess);
}

// Poll by poll; after each one that finds the bit clear the machine may move
// its clock over the polls that would see the same (MachineCore::SkipForeseenPolls).
bool PollPortUntilSet(const PortPoll* poll, uint16_t limit) {
  MachineCore& core = Core();
  uint32_t done = 0;
  while (done < limit) {
    for (uint8_t i = 0; i < poll->SelectWrites; ++i)
      PortWrite8(poll->SelectPort, poll->SelectValue);
    PortWrite8(poll->IndexPort, poll->IndexValue);
    if (core.ReadPort(poll->DataPort) & poll->Mask) return true;
    ++done;
    done += core.SkipForeseenPolls(*poll, limit - done);
  }
  return false;
}

// Byte by byte where an event or an interrupt may come between two of them;
// the stretches between, where nothing can, the machine takes at once
// (MachineCore::WriteIndexedBytesAtOnce).
void PortWriteIndexedBytes(const IndexedMemoryPorts* ports, uint32_t address, MemoryBlock block,
                           uint32_t offset, uint32_t count, uint8_t add) {
  MachineCore& core = Core();
  uint32_t done = 0;
  while (done < count) {
    done += core.WriteIndexedBytesAtOnce(*ports, address + done, block, offset + done, count - done,
                                         add);
    if (done == count) break;
    const uint32_t at = address + done;
    PortWrite8(ports->IndexPort, ports->LowIndex);
    PortWrite16(ports->WordPort, static_cast<uint16_t>(at));
    PortWrite8(ports->IndexPort, ports->HighIndex);
    PortWrite8(ports->BytePort, static_cast<uint8_t>(at >> 16));
    PortWrite8(ports->DataPort, static_cast<uint8_t>(BlockRead(block, offset + done) + add));
    ++done;
  }
}

// ---- Interrupts ----------------------------------------------------------------
InterruptHandler GetInterruptVector(uint8_t vector) {
  const InterruptHandler handler = Core().Processor().Vector(vector);
  Core().Advance(costs::kVectorAccess);
  return handler;
}

void SetInterruptVector(uint8_t vector, InterruptHandler handler) {
  Core().Processor().SetVector(vector, handler);
  Core().Advance(costs::kVectorAccess);
}

void RaiseInterrupt(uint8_t vector) { Core().RaiseSoftwareInterrupt(vector); }

void DisableInterrupts() {
  Core().Processor().SetInterruptFlag(false);
  Core().Advance(costs::kFlagChange);
}

void EnableInterrupts() { RestoreInterruptState(true); }

bool SaveInterruptState() {
  const bool enabled = Core().Processor().InterruptFlag();
  Core().Advance(costs::kFlagChange);
  return enabled;
}

void RestoreInterruptState(bool enabled) {
  Core().Processor().SetInterruptFlag(enabled);
  Core().DeliverPending();
  Core().Advance(costs::kFlagChange);
}

// ---- Video -----------------------------------------------------------------
void BiosSetVideoMode(uint8_t mode) { Core().SetVideoMode(mode); }

// A display that keeps no picture is not called: the write only takes its
// time. (The retraces it passes are caught up at the next call, with no frame
// handed to anybody.)
void FrameBufferWrite(uint16_t offset, uint8_t value) {
  MachineCore& core = Core();
  if (core.Display().KeepsPicture()) core.Display().WriteFrameBuffer(offset, value, core.Now());
  core.Advance(costs::kFrameBufferByte);
}

void FrameBufferFill(uint32_t offset, uint32_t count, uint8_t value) {
  constexpr uint32_t kFrameBufferBytes = 65536;
  MachineCore& core = Core();
  if (core.Display().KeepsPicture())
    core.Display().FillFrameBuffer(offset, count, value, core.Now());
  // Only the bytes that land in the frame buffer cost time.
  const uint32_t written =
      offset < kFrameBufferBytes ? std::min(count, kFrameBufferBytes - offset) : 0;
  core.Advance(costs::kFrameBufferFillSetup + written * costs::kFrameBufferFillPerByte);
}

// ---- Keyboard and time -------------------------------------------------------
bool KeyWaiting() { return Core().PollKey(); }

void DelayMilliseconds(uint16_t milliseconds) { Core().Delay(milliseconds * kMillisecond); }

// ---- Heap ------------------------------------------------------------------
bool HeapAllocate(uint32_t size, MemoryBlock* block) {
  const bool ok = Core().Memory().Allocate(size, block);
  Core().Advance(costs::kHeapCall);
  return ok;
}

void HeapFree(MemoryBlock block) {
  Core().Memory().Free(block);
  Core().Advance(costs::kHeapCall);
}

uint32_t HeapLargestFree() {
  const uint32_t largest = Core().Memory().LargestFree();
  Core().Advance(costs::kHeapCall);
  return largest;
}

// ---- Files -----------------------------------------------------------------
namespace {

uint16_t ReadCosted(FileHandle handle, uint8_t* destination, uint32_t count, uint32_t* got) {
  const uint16_t result = Core().Files().Read(handle, destination, count, got);
  Core().Advance(costs::kFileCall + *got * costs::kFileReadPerByte);
  return result;
}

}  // namespace

uint16_t FileOpenRead(const char* name, FileHandle* handle) {
  const uint16_t result = Core().Files().Open(name, handle);
  Core().Advance(costs::kFileCall);
  return result;
}

uint16_t FileRead(FileHandle handle, uint8_t* destination, uint16_t count) {
  uint32_t got = 0;
  return ReadCosted(handle, destination, count, &got);
}

// A count that runs past the end of the block is read only as far as the
// block goes, and then reports 100 like any short read: count bytes did not
// arrive, and nothing is written outside the block.
uint16_t FileReadBlock(FileHandle handle, MemoryBlock block, uint32_t offset, uint32_t count) {
  const uint32_t room = offset < block.Size ? block.Size - offset : 0;
  const uint32_t fits = std::min(count, room);
  uint32_t got = 0;
  const uint16_t result = ReadCosted(handle, fits > 0 ? block.Base + offset : nullptr, fits, &got);
  if (result != 0 || fits == count) return result;
  return kShortRead;
}

uint16_t FileSeek(FileHandle handle, uint32_t position) {
  const uint16_t result = Core().Files().Seek(handle, position);
  Core().Advance(costs::kFileCall);
  return result;
}

uint16_t FileClose(FileHandle handle) {
  const uint16_t result = Core().Files().Close(handle);
  Core().Advance(costs::kFileCall);
  return result;
}

// ---- Console ---------------------------------------------------------------
void ConsoleClear() {
  Core().Text().Clear(Core().Now());
  Core().Advance(costs::kConsoleClear);
}

uint16_t ConsoleWrite(const uint8_t* bytes, uint16_t count) {
  // kShortWrite: a write that takes fewer bytes than asked (a full disk under redirection).
  if (bytes == nullptr) count = 0;
  if (Core().ConsoleWriteFails()) return kShortWrite;
  Core().Text().Write(bytes, count, Core().Now());
  Core().Advance(count * costs::kConsoleByte);
  return 0;
}

// ---- Process -----------------------------------------------------------------
void ProcessExit(uint8_t code) { Core().Exit(code); }
