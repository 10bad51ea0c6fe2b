/*
 * Compares the frequency the player computes for a note byte with a floating-point one, and builds
 * note bytes with the octave in the high four bits and the semitone in the low four.
 */
#include "song/pitch.h"

#include <cmath>

#include "player/pitch.h"

namespace song {

double TuningError(uint8_t note, uint32_t c2_speed, int active_voices) {
  const int32_t rate = RateForVoices(active_voices);
  const int32_t c2 = static_cast<int32_t>(c2_speed);
  const double played = FrequencyControl(note, c2, 0, rate).value_or(0);
  // No usable frequency counts as an error beyond any tolerance.
  if (played <= 0) return 1e9;
  int semitones = (note >> 4) * 12 + (note & 0x0F) - 48;
  double at_40h =
      static_cast<double>(kStepDividend) / PeriodTable[0] * c2 / kReferenceC2Speed * 1024 / rate;
  double exact = at_40h * std::pow(2.0, semitones / 12.0);
  return 1200 * std::log2(played / exact);
}

int NoteByte(int pitch, int native_pitch) {
  // Pitch 55 on a native pitch of 48 gives 55, hence byte 0x47.
  int total = 48 + pitch - native_pitch;
  if (total < 0 || total >= 8 * 12) return -1;
  return (total / 12) << 4 | total % 12;
}

}  // namespace song
