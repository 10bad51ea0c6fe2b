// The zeroing registry: each subsystem zeroes its own globals, and
// ZeroSystemGlobals (driver.h) calls them all.
#pragma once

void ZeroDriverGlobals();
void ZeroModuleGlobals();
void ZeroCardGlobals();
void ZeroPlayerGlobals();
void ZeroShowGlobals();
