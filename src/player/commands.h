// The commands of a pattern event, as the row decoder applies them.
#pragma once

#include <cstdint>

// Applies command number `command` (1..26 for A..Z) with its info byte to the
// channel of the event being decoded. `note` is the event's note, which a note
// delay withholds.
void ApplyCommand(uint8_t channel, uint8_t command, uint8_t info, uint8_t& note);
