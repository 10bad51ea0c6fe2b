// Which note bytes an instrument plays in tune, by the player's own pitch
// arithmetic (player/pitch.h).
#pragma once

#include <cstdint>

namespace song {

// How far, in cents, a note byte played with no pitch offset at this many
// active voices (14..16) sounds from where an exact computation would put
// it: the sample's own pitch at note 40h, moved by equal-tempered semitones.
// The whole player sounds alike a little low (one voice more runs than it
// computes for); that shared offset is left out here.
double TuningError(uint8_t note, uint32_t c2_speed, int active_voices);

// The note byte that plays `pitch` (semitones from C-0) on a sample whose note
// byte 40h plays `native_pitch`; negative when it falls outside octaves 0..7.
int NoteByte(int pitch, int native_pitch);

}  // namespace song
