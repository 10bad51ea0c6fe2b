// The program as DOS starts it: static constructors, the system's globals
// zeroed (that also lays its blocks over their storage), then the run.
#include "dos/dos_calls.h"
#include "driver/driver.h"
#include "platform/platform.h"

uint16_t DosDataSegment;
uint16_t DosPspSegment;

extern "C" {
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
}

void DosStart() {
  for (auto* constructor = __init_array_start; constructor != __init_array_end; ++constructor) {
    (*constructor)();
  }
  ZeroSystemGlobals();
  Main();
  ProcessExit(0);
}
