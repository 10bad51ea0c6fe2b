// Text output of the driver: lines of bytes or of text, each ended as the
// console ends lines.
#pragma once

#include <cstdint>
#include <string_view>

// Writes bytes followed by the console's line end (CR LF); a failed write
// ends the run through RuntimeFailureReport with the writing step's location.
void WriteLine(const uint8_t* bytes, uint16_t count, uint16_t location);

// Writes the text and the console's line end; a failed write ends the run,
// reported at `location` (one of FailureLocation).
void WriteText(std::string_view line, uint16_t location);
