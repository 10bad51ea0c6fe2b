/*
 * Counts timer ticks up to a day's worth and passes each timer interrupt on to the user timer
 * vector.
 */
#include "machine/bios.h"

#include "machine/machine_core.h"
#include "machine/pic.h"
#include "platform/platform.h"

void Bios::CountTick() {
  // The count runs from 0 to 1800AFh; the next tick wraps it.
  if (++ticks_ >= kTicksPerDay) {
    ticks_ = 0;
    midnight_ = true;
  }
}

void Bios::TimerHandler() {
  CurrentMachineCore().BiosState().CountTick();
  RaiseInterrupt(kUserTimerVector);
  // Sent last, after the user handler has returned.
  PortWrite8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::NoOpHandler() {}
