// Pitch: from a note, the instrument's C2 speed and a pitch offset to the
// card's frequency control word (the arithmetic is in player/pitch.h).
#include "player/pitch.h"

#include "card/card.h"
#include "module/song_data.h"
#include "player/player.h"

void NoteFrequency(uint8_t channel, uint8_t note, int32_t pitch_offset) {
  if (channel >= kChannels) return;
  const int32_t c2_speed = InstrumentAt(ChannelState.Instrument[channel]).C2Speed;
  if (auto control = FrequencyControl(note, c2_speed, pitch_offset, PlaybackRate)) {
    SetVoiceFrequency(channel, *control);
  }
}
