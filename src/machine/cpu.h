// The CPU as the system sees it: the interrupt flag, whether a hardware
// interrupt handler is running, and the vector table.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

class Cpu {
 public:
  Cpu() = default;
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // Interrupts enabled, no handler running, every vector `other` but vector 8.
  void Reset(InterruptHandler timer, InterruptHandler other);

  bool InterruptFlag() const { return interrupt_flag_; }
  void SetInterruptFlag(bool enabled) { interrupt_flag_ = enabled; }
  bool InHandler() const { return in_handler_; }
  void SetInHandler(bool in_handler) { in_handler_ = in_handler; }

  InterruptHandler Vector(uint8_t number) const { return vectors_[number]; }
  void SetVector(uint8_t number, InterruptHandler handler) { vectors_[number] = handler; }

 private:
  bool interrupt_flag_ = true;
  bool in_handler_ = false;
  std::array<InterruptHandler, 256> vectors_{};
};
