// The platform operations on a real PC under DOS in real mode: the ports
// directly, the rest through the BIOS and DOS (dos_calls.h). Blocks are in
// blocks.cpp.
#include "platform/platform.h"

#include "dos/dos_calls.h"
#include "dos/far_memory.h"

void (*DosTimerHandler)();

namespace {

constexpr uint8_t kVideoBios = 0x10;
constexpr uint8_t kSystemBios = 0x15;
constexpr uint8_t kKeyboardBios = 0x16;

constexpr uint8_t kGetVector = 0x35;
constexpr uint8_t kSetVector = 0x25;
constexpr uint8_t kOpen = 0x3D;
constexpr uint8_t kClose = 0x3E;
constexpr uint8_t kRead = 0x3F;
constexpr uint8_t kWrite = 0x40;
constexpr uint8_t kSeek = 0x42;
constexpr uint8_t kAllocate = 0x48;
constexpr uint8_t kFree = 0x49;
constexpr uint8_t kExit = 0x4C;

constexpr uint16_t kStandardOutput = 1;
constexpr uint32_t kReadStep = 0x8000;
constexpr uint32_t kParagraphShift = 4;
constexpr uint32_t kLargestRequest = 0xFFFF;  // paragraphs, more than DOS ever has
constexpr uint16_t kFrameBufferSegment = 0xA000;
constexpr uint32_t kFrameBufferBytes = 0x10000;
constexpr uint32_t kInterruptFlag = 0x200;

DosRegisters Registers() {
  DosRegisters regs{};
  regs.Ds = DosDataSegment;
  regs.Es = DosDataSegment;
  return regs;
}

void Bios(uint8_t vector, DosRegisters* regs) {
  regs->Vector = vector;
  DosInterrupt(regs);
}

uint32_t Near(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

uint32_t StubAddress() {
  return static_cast<uint32_t>(CodeSegment()) << 16 | Near(reinterpret_cast<void*>(DosTimerStub));
}

// One DOS read of count bytes (at most 65,535) to segment:offset.
uint16_t ReadTo(FileHandle handle, uint16_t segment, uint16_t offset, uint16_t count) {
  DosRegisters regs = Registers();
  regs.Ebx = handle;
  regs.Ecx = count;
  regs.Edx = offset;
  regs.Ds = segment;
  DosCall(kRead, &regs);
  if (uint16_t error = DosError(regs)) return error;
  return static_cast<uint16_t>(regs.Eax) == count ? 0 : kShortRead;
}

}  // namespace

// ---- Ports -----------------------------------------------------------------
uint8_t PortRead8(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortWrite8(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void PortWrite16(uint16_t port, uint16_t value) {
  asm volatile("outw %0, %w1" : : "a"(value), "Nd"(port));
}

bool PollPortUntilSet(const PortPoll* poll, uint16_t limit) {
  for (uint16_t done = 0; done < limit; ++done) {
    for (uint8_t i = 0; i < poll->SelectWrites; ++i)
      PortWrite8(poll->SelectPort, poll->SelectValue);
    PortWrite8(poll->IndexPort, poll->IndexValue);
    if (PortRead8(poll->DataPort) & poll->Mask) return true;
  }
  return false;
}

void PortWriteIndexedBytes(const IndexedMemoryPorts* ports, uint32_t address, MemoryBlock block,
                           uint32_t offset, uint32_t count, uint8_t add) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = address + i;
    PortWrite8(ports->IndexPort, ports->LowIndex);
    PortWrite16(ports->WordPort, static_cast<uint16_t>(at));
    PortWrite8(ports->IndexPort, ports->HighIndex);
    PortWrite8(ports->BytePort, static_cast<uint8_t>(at >> 16));
    PortWrite8(ports->DataPort, static_cast<uint8_t>(BlockRead(block, offset + i) + add));
  }
}

// ---- Interrupts ------------------------------------------------------------
InterruptHandler GetInterruptVector(uint8_t vector) {
  DosRegisters regs = Registers();
  regs.Eax = vector;
  DosCall(kGetVector, &regs);
  InterruptHandler handler;
  handler.FarAddress = static_cast<uint32_t>(regs.Es) << 16 | (regs.Ebx & 0xFFFF);
  handler.Function = handler.FarAddress == StubAddress() ? DosTimerHandler : nullptr;
  return handler;
}

// A handler of ours goes behind the stub, which serves one handler at a time
// (the system installs only its timer handler).
void SetInterruptVector(uint8_t vector, InterruptHandler handler) {
  uint32_t address = handler.FarAddress;
  if (handler.Function != nullptr) {
    DosTimerHandler = handler.Function;
    address = StubAddress();
  }
  DosRegisters regs = Registers();
  regs.Eax = vector;
  regs.Edx = address & 0xFFFF;
  regs.Ds = static_cast<uint16_t>(address >> 16);
  DosCall(kSetVector, &regs);
}

void RaiseInterrupt(uint8_t vector) {
  DosRegisters regs = Registers();
  Bios(vector, &regs);
}

void DisableInterrupts() { asm volatile("cli" : : : "memory"); }

void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

bool SaveInterruptState() {
  uint32_t flags;
  asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
  return (flags & kInterruptFlag) != 0;
}

void RestoreInterruptState(bool enabled) {
  if (enabled) {
    EnableInterrupts();
  } else {
    DisableInterrupts();
  }
}

// ---- Video BIOS and frame buffer ---------------------------------------------
void BiosSetVideoMode(uint8_t mode) {
  DosRegisters regs = Registers();
  regs.Eax = mode;  // AH 00h: set mode
  Bios(kVideoBios, &regs);
}

void FrameBufferWrite(uint16_t offset, uint8_t value) {
  FarWrite(kFrameBufferSegment, offset, value);
}

void FrameBufferFill(uint32_t offset, uint32_t count, uint8_t value) {
  if (offset >= kFrameBufferBytes) return;
  if (count > kFrameBufferBytes - offset) count = kFrameBufferBytes - offset;
  if (count > 0) FarFill(kFrameBufferSegment, static_cast<uint16_t>(offset), count, value);
}

// ---- Keyboard and time -------------------------------------------------------
bool KeyWaiting() {
  DosRegisters regs = Registers();
  regs.Eax = 0x0100;  // AH 01h: is a key waiting; it stays in the buffer
  Bios(kKeyboardBios, &regs);
  return (regs.Flags & kZeroFlag) == 0;
}

// The BIOS wait (int 15h, AH 86h) counts on the real-time clock, not on the
// timer the player reprograms; the BIOS tick count would advance once a row.
void DelayMilliseconds(uint16_t milliseconds) {
  const uint32_t microseconds = milliseconds * 1000u;
  DosRegisters regs = Registers();
  regs.Eax = 0x8600;
  regs.Ecx = microseconds >> 16;
  regs.Edx = microseconds & 0xFFFF;
  Bios(kSystemBios, &regs);
}

// ---- Heap --------------------------------------------------------------------
// Each block is a DOS memory block of its own, so every buffer has its segment.
bool HeapAllocate(uint32_t size, MemoryBlock* block) {
  const uint32_t paragraphs = (size + 15) >> kParagraphShift;
  if (paragraphs > kLargestRequest) return false;
  DosRegisters regs = Registers();
  regs.Ebx = paragraphs == 0 ? 1 : paragraphs;
  DosCall(kAllocate, &regs);
  if (DosError(regs) != 0) return false;
  *block = MemoryBlock{static_cast<uint16_t>(regs.Eax), 0, size};
  return true;
}

// Only blocks from HeapAllocate (offset 0) go back to DOS.
void HeapFree(MemoryBlock block) {
  if (block.Segment == 0 || block.Offset != 0) return;
  DosRegisters regs = Registers();
  regs.Es = block.Segment;
  DosCall(kFree, &regs);
}

uint32_t HeapLargestFree() {
  DosRegisters regs = Registers();
  regs.Ebx = kLargestRequest;
  DosCall(kAllocate, &regs);
  return (regs.Ebx & 0xFFFF) << kParagraphShift;
}

// ---- Files -------------------------------------------------------------------
uint16_t FileOpenRead(const char* name, FileHandle* handle) {
  DosRegisters regs = Registers();
  regs.Eax = 0x00;  // read only
  regs.Edx = Near(name);
  DosCall(kOpen, &regs);
  if (uint16_t error = DosError(regs)) return error;
  *handle = static_cast<FileHandle>(regs.Eax);
  return 0;
}

uint16_t FileRead(FileHandle handle, uint8_t* destination, uint16_t count) {
  if (count == 0) return 0;
  const uint32_t address = Near(destination);
  return ReadTo(handle, static_cast<uint16_t>(DosDataSegment + (address >> kParagraphShift)),
                static_cast<uint16_t>(address & 0xF), count);
}

// As on the emulated PC: a count past the block's end is read only as far as
// the block goes, and then reports 100.
uint16_t FileReadBlock(FileHandle handle, MemoryBlock block, uint32_t offset, uint32_t count) {
  const uint32_t room = offset < block.Size ? block.Size - offset : 0;
  const uint32_t fits = count < room ? count : room;
  for (uint32_t done = 0; done < fits;) {
    const uint32_t step = fits - done < kReadStep ? fits - done : kReadStep;
    const uint32_t at = offset + done;
    const uint16_t error =
        ReadTo(handle, static_cast<uint16_t>(block.Segment + (at >> kParagraphShift)),
               static_cast<uint16_t>(block.Offset + (at & 0xF)), static_cast<uint16_t>(step));
    if (error != 0) return error;
    done += step;
  }
  return fits == count ? 0 : kShortRead;
}

uint16_t FileSeek(FileHandle handle, uint32_t position) {
  DosRegisters regs = Registers();
  regs.Eax = 0x00;  // from the start
  regs.Ebx = handle;
  regs.Ecx = position >> 16;
  regs.Edx = position & 0xFFFF;
  DosCall(kSeek, &regs);
  return DosError(regs);
}

uint16_t FileClose(FileHandle handle) {
  DosRegisters regs = Registers();
  regs.Ebx = handle;
  DosCall(kClose, &regs);
  return DosError(regs);
}

// ---- Text console --------------------------------------------------------------
// The screen is cleared through the BIOS; text goes through DOS standard
// output, so it can be redirected, with the bytes as they are.
void ConsoleClear() {
  DosRegisters regs = Registers();
  regs.Eax = 0x0600;  // scroll the whole window up: blank it
  regs.Ebx = 0x0700;  // light grey on black
  regs.Ecx = 0x0000;
  regs.Edx = 0x184F;  // row 24, column 79
  Bios(kVideoBios, &regs);
  regs = Registers();
  regs.Eax = 0x0200;  // cursor to row 0, column 0 of page 0
  Bios(kVideoBios, &regs);
}

// A count of 0 writes nothing: DOS would take it as "truncate here".
uint16_t ConsoleWrite(const uint8_t* bytes, uint16_t count) {
  if (bytes == nullptr || count == 0) return 0;
  DosRegisters regs = Registers();
  regs.Ebx = kStandardOutput;
  regs.Ecx = count;
  regs.Edx = Near(bytes);
  DosCall(kWrite, &regs);
  if (uint16_t error = DosError(regs)) return error;
  return static_cast<uint16_t>(regs.Eax) == count ? 0 : kShortWrite;
}

// ---- Process ---------------------------------------------------------------------
void ProcessExit(uint8_t code) {
  DosRegisters regs = Registers();
  regs.Eax = code;
  DosCall(kExit, &regs);
  __builtin_unreachable();
}
