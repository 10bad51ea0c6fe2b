/*
 * Sets the CPU's starting state; filling all vectors must come before setting the timer's.
 */
#include "machine/cpu.h"

namespace {
constexpr uint8_t kTimerVector = 0x08;
}

void Cpu::Reset(InterruptHandler timer, InterruptHandler other) {
  interrupt_flag_ = true;
  in_handler_ = false;
  vectors_.fill(other);
  vectors_[kTimerVector] = timer;
}
