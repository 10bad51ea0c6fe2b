// The pitch arithmetic behind NoteFrequency, kept apart from the card write so
// that it can be checked on its own and so that the song tool computes the
// same control words. 32-bit two's-complement arithmetic throughout, products
// and shifts done unsigned so that their wrap is defined.
#pragma once

#include <cstdint>
#include <optional>

// One semitone above the usual S3M periods (1616, not 1712; 906, not 907): meant,
// it makes up for the card running one voice more than the rate assumes.
inline constexpr int32_t PeriodTable[12] = {1616, 1524, 1440, 1356, 1280, 1208,
                                            1140, 1076, 1016, 960,  906,  856};
// The output rate the player computes with for 14, 15 and 16 active voices.
inline constexpr int32_t RateTable[3] = {44100, 41160, 38587};

constexpr int32_t kStepDividend = 14317056;
constexpr int32_t kReferenceC2Speed = 8363;
constexpr uint8_t kSemitonesPerOctave = 12;
constexpr uint8_t kFirstRateVoices = 14;

// The entry of RateTable for a voice count; counts outside 14..16 (possible only
// in hand-made song data) take the nearest entry.
constexpr int32_t RateForVoices(int32_t active_voices) {
  const int32_t index = active_voices - kFirstRateVoices;
  return RateTable[index < 0 ? 0 : index > 2 ? 2 : index];
}

// Two's-complement 32-bit addition: pitch offsets have no bound and may wrap.
constexpr int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The frequency control word for a note played from a sample of the given C2
// speed at the given output rate; empty when the note has no pitch the card
// could be given (a scaled period of 0, or no output rate yet).
constexpr std::optional<uint16_t> FrequencyControl(uint8_t note, int32_t c2_speed,
                                                   int32_t pitch_offset, int32_t playback_rate) {
  uint32_t octave = note >> 4;
  uint32_t semitone = note & 0x0F;
  // Semitones 12 to 15 have no period of their own: they count on into the next octave.
  if (semitone >= kSemitonesPerOctave) {
    semitone -= kSemitonesPerOctave;
    octave += 1;
  }
  const int32_t period = WrappingAdd(PeriodTable[semitone], pitch_offset);
  const int32_t scaled = static_cast<int32_t>((static_cast<uint32_t>(period) << 4) >> octave);
  // Our choice: with nothing to divide by, the voice keeps the frequency it has.
  if (scaled == 0 || playback_rate <= 0) return std::nullopt;
  const int32_t step = kStepDividend / scaled;
  const int32_t product =
      static_cast<int32_t>(static_cast<uint32_t>(step) * static_cast<uint32_t>(c2_speed));
  const int32_t sample_rate = product / kReferenceC2Speed;
  const int32_t rounded = static_cast<int32_t>((static_cast<uint32_t>(sample_rate) << 9) +
                                               static_cast<uint32_t>(playback_rate >> 1));
  const int32_t control = rounded / playback_rate;
  return static_cast<uint16_t>(static_cast<uint32_t>(control) << 1);
}
