// The full-screen image of the default show: a stone quarry at dusk, drawn
// in code with palette ramps so that a dissolve reveals it smoothly.
#pragma once

#include "support/png_file.h"

namespace pictures {

// 320x200, 256 palette entries whose colours are exact 6-bit DAC values
// written as 8-bit ones.
IndexedImage RenderDuskQuarry();

}  // namespace pictures
