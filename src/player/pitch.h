// The pitch arithmetic behind NoteFrequency, kept apart from the card write so
// that it can be checked on its own.
#pragma once

#include <cstdint>
#include <optional>

// The frequency control word for a note played from a sample of the given C2
// speed at the given output rate; empty when the note has no pitch the card
// could be given (a scaled period of 0, or no output rate yet).
std::optional<uint16_t> FrequencyControl(uint8_t note, int32_t c2_speed, int32_t pitch_offset,
                                         int32_t playback_rate);

// Two's-complement 32-bit addition: pitch offsets have no bound and may wrap.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
