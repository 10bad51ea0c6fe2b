#include "song/pitch.h"

#include <array>
#include <cmath>

namespace song {
namespace {

// The player's period table, one semitone above the usual one; the card's
// extra voice brings it back down.
constexpr std::array<int32_t, 12> kPeriods = {1616, 1524, 1440, 1356, 1280, 1208,
                                              1140, 1076, 1016, 960,  906,  856};
constexpr std::array<int32_t, 3> kPlaybackRates = {44100, 41160, 38587};

int32_t PlaybackRate(int active_voices) { return kPlaybackRates[active_voices - 14]; }

}  // namespace

uint16_t FrequencyControl(uint8_t note, uint32_t c2_speed, int active_voices) {
  uint32_t octave = note >> 4;
  uint32_t semitone = note & 0x0F;
  if (semitone > 11) return 0;
  uint32_t scaled = (static_cast<uint32_t>(kPeriods[semitone]) << 4) >> octave;
  if (scaled == 0) return 0;
  int32_t step = 14317056 / static_cast<int32_t>(scaled);
  int32_t rate = static_cast<int32_t>(static_cast<uint32_t>(step) * c2_speed) / 8363;
  int32_t playback = PlaybackRate(active_voices);
  uint32_t control = (static_cast<uint32_t>(rate) << 9) + static_cast<uint32_t>(playback >> 1);
  return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(control) / playback)
                               << 1);
}

double TuningError(uint8_t note, uint32_t c2_speed, int active_voices) {
  double played = FrequencyControl(note, c2_speed, active_voices);
  if (played <= 0) return 1e9;
  int semitones = (note >> 4) * 12 + (note & 0x0F) - 48;
  double at_40h = 14317056.0 / 1616 * c2_speed / 8363 * 1024 / PlaybackRate(active_voices);
  double exact = at_40h * std::pow(2.0, semitones / 12.0);
  return 1200 * std::log2(played / exact);
}

int NoteByte(int pitch, int native_pitch) {
  int total = 48 + pitch - native_pitch;
  if (total < 0 || total >= 8 * 12) return -1;
  return (total / 12) << 4 | total % 12;
}

}  // namespace song
