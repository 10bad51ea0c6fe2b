// Text output of the driver, on top of WriteLine.
#pragma once

#include <string_view>

// Writes the text and the console's line end; a failed write ends the run,
// reported at `location` (one of FailureLocation).
void WriteText(std::string_view line, uint16_t location);
