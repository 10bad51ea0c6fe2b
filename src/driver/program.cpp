/*
 * Zeroes the subsystems' globals in turn, starting with the driver's.
 */
#include "driver/driver.h"
#include "driver/zeroing.h"

void ZeroSystemGlobals() {
  ZeroDriverGlobals();
  ZeroModuleGlobals();
  ZeroCardGlobals();
  ZeroPlayerGlobals();
  ZeroShowGlobals();
}
