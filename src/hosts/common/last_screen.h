// The screen a program leaves behind, handed over as one more frame.
#pragma once

#include "machine/machine.h"

// A run ends where the program ends, before the next retrace would show what
// it wrote last (the show's credits, or a failure's message): this hands the
// hooks that screen as the frame of that retrace. The machine's clock does
// not move, so nothing else the run produced changes.
void HandOverLastScreen(Machine& machine);
