// Whether the module's samples fitted the card's memory, said after a run:
// the system uploads them one after another and drops, without a word, every
// byte past the memory fitted (those play as silence).
#pragma once

#include <cstdint>
#include <string>

// One line naming the samples that were cut short or are not on the card at
// all, read from the system's own record of the upload; empty when all fitted.
std::string SamplesPastCardMemory(uint32_t card_memory_kib);
