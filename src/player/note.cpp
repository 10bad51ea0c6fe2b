// Notes onto card voices, and the voices' set-up before play. Channel n of the
// module always plays on card voice n.
#include <algorithm>

#include "card/card.h"
#include "driver/failure.h"
#include "module/module_format.h"
#include "module/song_data.h"
#include "player/pitch.h"
#include "player/player.h"

namespace {

constexpr uint8_t kLastLeftSetting = 7;
constexpr uint8_t kUnusedSetting = 255;
constexpr uint8_t kPanLeft = 1;
constexpr uint8_t kPanRight = 14;

// Our choice: a volume above the 65 levels (a malformed module's default or
// volume byte, 0xFF with a note included) plays at full level.
uint8_t ClampLevel(uint8_t volume) { return std::min(volume, kHighestLevel); }

void StartNote(uint8_t channel, uint8_t note, uint8_t volume) {
  const uint8_t instrument = ChannelState.Instrument[channel];
  if (instrument == 0 || InstrumentAt(instrument).Type != kSampledInstrument) return;
  RampVolume(channel, 0, kWait, kFast);
  StopVoice(channel);
  if (ChannelState.EffectCode[channel] != kEffectFinePitch) ChannelState.PitchOffset[channel] = 0;
  NoteFrequency(channel, note, ChannelState.PitchOffset[channel]);
  ChannelState.Note[channel] = note;
  StartInstrumentVoice(channel, instrument, PlayerPosition.SampleOffset);
  RampVolume(channel, ClampLevel(volume), kNoWait, kSlow);
}

}  // namespace

void TriggerNote(uint8_t channel, uint8_t note, uint8_t volume) {
  if (channel >= kChannels) return;  // no voice of that number is driven
  if (note == kNoteCut) {
    RampVolume(channel, 0, kWait, kFast);
    StopVoice(channel);
  } else if (note != kNoNote) {
    StartNote(channel, note, volume);
  } else if (volume != kNoVolume) {
    RampVolume(channel, ClampLevel(volume), kNoWait, kFast);
  }
}

void SetupChannels() {
  if (SongData.ChannelCount > kChannels) FatalError(kFatalTooManyChannels);
  // ActiveVoices lies in 14..16 after the check above; the clamps only keep
  // hand-made song data inside the tables.
  PlaybackRate = RateForVoices(SongData.ActiveVoices);
  SetActiveVoices(SongData.ActiveVoices);
  const uint8_t voices = std::min<uint8_t>(SongData.ActiveVoices, kChannels);
  for (uint8_t v = 0; v < voices; ++v) {
    RampVolume(v, 0, kWait, kSlow);
    ChannelState.Instrument[v] = 0;
    ChannelState.EffectCode[v] = kEffectNone;
    ChannelState.EffectParam[v] = 0;
    const uint8_t setting = SongData.ChannelSettings[v];
    if (setting != kUnusedSetting) SetPan(v, setting <= kLastLeftSetting ? kPanLeft : kPanRight);
  }
}
