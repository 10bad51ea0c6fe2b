// The program driver's entry point: the outer flow of a run. Its other
// parts have headers of their own: failure.h (every failure report),
// console.h (text output), file_names.h, zeroing.h.
#pragma once

// The whole run: boot dialogue, loading, the show, shutdown, credits.
void Main();

// Zeroes every global of the system, as the program loader does at start.
void ZeroSystemGlobals();
