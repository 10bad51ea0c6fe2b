#include "show/display.h"

#include "show/show.h"

void SetVideoMode(uint8_t mode) { BiosSetVideoMode(mode); }

// Returns at once while a retrace is already in progress.
void WaitRetrace() {
  while ((PortRead8(kInputStatusPort) & kVerticalRetraceBit) == 0) {
  }
}
