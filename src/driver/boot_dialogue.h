// The texts the driver prints: the boot dialogue and the credits line.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kBootDialogueLines = 7;

// Lines 1 to 7, indexed from 0. The 8Fh byte is code page 437's Å.
extern const std::string_view BootDialogue[kBootDialogueLines];
extern const std::string_view CreditsLine;

// Prints BootDialogue lines first..last, counted from 1.
void PrintBootDialogue(int first, int last);
