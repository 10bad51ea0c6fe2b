#include "driver/driver.h"

// Placeholder until the subsystem defines its globals here.
void ZeroDriverGlobals() {}
