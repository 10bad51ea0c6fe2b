#include "driver/zeroing.h"

// The driver's texts are constants and its buffers belong to the show, so it
// has no global of its own to zero.
void ZeroDriverGlobals() {}
