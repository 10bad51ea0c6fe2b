/*
 * Brings the display forward to its next retrace, counted from the machine's present time.
 */
#include "hosts/common/last_screen.h"

#include "machine/vga/vga.h"

void HandOverLastScreen(Machine& machine) {
  Vga& display = machine.Display();
  display.CatchUp(display.NextRetraceStart(machine.Now()));
}
