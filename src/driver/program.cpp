/*
 * Zeroes the globals subsystem by subsystem; start-up runs it before Main.
 */
#include "driver/driver.h"

void ZeroSystemGlobals() {
  ZeroDriverGlobals();
  ZeroModuleGlobals();
  ZeroCardGlobals();
  ZeroPlayerGlobals();
  ZeroShowGlobals();
}
