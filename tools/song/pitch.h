// The player's pitch arithmetic, so the tool can tell which note bytes an
// instrument plays in tune.
#pragma once

#include <cstdint>

namespace song {

// The frequency control word the player writes for a note byte on an
// instrument of this C2 speed, with no pitch offset, for this many active voices (14..16).
uint16_t FrequencyControl(uint8_t note, uint32_t c2_speed, int active_voices);

// How far, in cents, that note sounds from where an exact computation would put
// it: the sample's own pitch at note 40h, moved by equal-tempered semitones.
// The whole player sounds alike a little low (one voice more runs than it
// computes for); that shared offset is left out here.
double TuningError(uint8_t note, uint32_t c2_speed, int active_voices);

// The note byte that plays `pitch` (semitones from C-0) on a sample whose note
// byte 40h plays `native_pitch`; negative when it falls outside octaves 0..7.
int NoteByte(int pitch, int native_pitch);

}  // namespace song
