// Named steps of a run at which a test can stop the program, to deliver a
// signal or a kill at exactly that moment.
#pragma once

// With QUARRYTONE_STOP_AT naming `step` in the environment, the process
// stops itself there (SIGSTOP) and goes on when continued; else nothing.
void StopPoint(const char* step);
