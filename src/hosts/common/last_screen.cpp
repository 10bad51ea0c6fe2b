/*
 * Leaves the work to the machine, which hands over the frame.
 */
#include "hosts/common/last_screen.h"

void HandOverLastScreen(Machine& machine) { machine.HandOverNextFrame(); }
