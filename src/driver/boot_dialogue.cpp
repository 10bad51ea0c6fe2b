/*
 * Holds the printed texts and sends a range of dialogue lines to the console, each with its own
 * failure location.
 */
#include "driver/boot_dialogue.h"

#include "driver/console.h"
#include "driver/failure.h"

const std::string_view BootDialogue[kBootDialogueLines] = {
    "LOAD\"L\x8F"
    "MER\",8,1:LOAD",
    "",
    "SEARCHING FOR L\x8F"
    "MER",
    "LOADING",
    "READY.",
    "RUN",
    "",
};

const std::string_view CreditsLine = "Quarrytone a Brindlemoor Production 1995.";

void PrintBootDialogue(int first, int last) {
  for (int line = first; line <= last; ++line) {
    WriteText(BootDialogue[line - 1], static_cast<uint16_t>(kLocationBootDialogue + line));
  }
}
