// The machine's BIOS interrupt handlers: the timer handler at vector 8 and the
// do-nothing handler every other vector starts with. docs/hardware.md, "Timer
// and interrupts".
#pragma once

#include <cstdint>

class Bios {
 public:
  static constexpr uint8_t kTimerVector = 0x08;
  static constexpr uint8_t kUserTimerVector = 0x1C;
  static constexpr uint32_t kTicksPerDay = 0x1800B0;

  Bios() = default;
  Bios(const Bios&) = delete;
  Bios& operator=(const Bios&) = delete;

  // Vector 8: counts the tick, raises int 1Ch, sends the end of interrupt.
  static void TimerHandler();
  // An interrupt return and nothing else.
  static void NoOpHandler();

  // The tick count at 0040:006Ch and the midnight byte at 0040:0070h.
  uint32_t Ticks() const { return ticks_; }
  bool MidnightPassed() const { return midnight_; }
  void CountTick();

 private:
  uint32_t ticks_ = 0;
  bool midnight_ = false;
};
