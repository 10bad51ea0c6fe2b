// The gate to the BIOS and DOS (crt0.S), and the few facts of the running
// program that start-up records.
#pragma once

#include <cstdint>

// The registers a call passes and gets back; the layout is crt0.S's.
struct DosRegisters {
  uint32_t Eax, Ebx, Ecx, Edx, Esi, Edi;
  uint16_t Ds, Es;
  uint16_t Flags;
  uint8_t Vector;
};
static_assert(sizeof(DosRegisters) == 32);

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

extern "C" {
// Runs the handler in the interrupt table for regs->Vector as INT would.
void DosInterrupt(DosRegisters* regs);
// The entry the timer vector holds while a handler of ours is installed.
void DosTimerStub();
// The handler DosTimerStub runs.
extern void (*DosTimerHandler)();
// Recorded by start-up: the data segment (DS = ES = SS) and the PSP.
extern uint16_t DosDataSegment;
extern uint16_t DosPspSegment;
// Start-up's call: the program itself. Never returns.
[[noreturn]] void DosStart();
}

// The code segment, for vectors that point into it.
inline uint16_t CodeSegment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// An INT 21h call with AH = function; the rest of regs as given, DS and ES
// included.
inline void DosCall(uint8_t function, DosRegisters* regs) {
  regs->Eax = (regs->Eax & 0xFFFF00FFu) | static_cast<uint32_t>(function) << 8;
  regs->Vector = 0x21;
  DosInterrupt(regs);
}

// The DOS error number of a failed call, 0 when it succeeded.
inline uint16_t DosError(const DosRegisters& regs) {
  return (regs.Flags & kCarryFlag) ? static_cast<uint16_t>(regs.Eax) : 0;
}
