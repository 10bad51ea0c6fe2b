// Pitch: from a note, the instrument's C2 speed and a pitch offset to the
// card's frequency control word. 32-bit two's-complement arithmetic throughout,
// products and shifts done unsigned so that their wrap is defined.
#include "player/pitch.h"

#include "card/card.h"
#include "module/song_data.h"
#include "player/player.h"

// One semitone above the usual S3M periods (1616, not 1712; 906, not 907): meant,
// it makes up for the card running one voice more than the rate assumes.
extern const int32_t PeriodTable[12] = {1616, 1524, 1440, 1356, 1280, 1208,
                                        1140, 1076, 1016, 960,  906,  856};
extern const int32_t RateTable[3] = {44100, 41160, 38587};

namespace {

constexpr int32_t kStepDividend = 14317056;
constexpr int32_t kReferenceC2Speed = 8363;
constexpr int kSemitonesPerOctave = 12;

}  // namespace

std::optional<uint16_t> FrequencyControl(uint8_t note, int32_t c2_speed, int32_t pitch_offset,
                                         int32_t playback_rate) {
  uint32_t octave = note >> 4;
  uint32_t semitone = note & 0x0F;
  // Semitones 12 to 15 have no period of their own: they count on into the next octave.
  if (semitone >= kSemitonesPerOctave) {
    semitone -= kSemitonesPerOctave;
    octave += 1;
  }
  const int32_t period = WrappingAdd(PeriodTable[semitone], pitch_offset);
  const int32_t scaled = static_cast<int32_t>((static_cast<uint32_t>(period) << 4) >> octave);
  // Nothing to divide by: the voice keeps the frequency it has.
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

void NoteFrequency(uint8_t channel, uint8_t note, int32_t pitch_offset) {
  if (channel >= kChannels) return;
  const int32_t c2_speed = InstrumentAt(ChannelState.Instrument[channel]).C2Speed;
  if (auto control = FrequencyControl(note, c2_speed, pitch_offset, PlaybackRate)) {
    SetVoiceFrequency(channel, *control);
  }
}
