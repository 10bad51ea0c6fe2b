// The per-tick half of the effects: what a running effect does to its channel
// on every timer interrupt of its row.
#include "card/card.h"
#include "player/pitch.h"
#include "player/player.h"

namespace {

constexpr uint8_t kSlideUp = 0x40;
constexpr uint8_t kStepMask = 0x0F;
constexpr uint8_t kCountStep = 0x10;
constexpr uint8_t kOctaveCarry = 4;  // 16 - 12: twelve semitones become one octave step
constexpr uint8_t kArpeggioPhases = 3;
// TimerTick adds 1 after the effects have run, so 255 wraps to 0 and the row's tick count starts
// over.
constexpr uint8_t kTickBeforeRowTick = 255;

// The counting effects keep their count in the high digit and their target in
// the low one; true once the count reaches the target.
bool CountReached(uint8_t channel) {
  uint8_t& param = ChannelState.EffectParam[channel];
  // Overflow out of the high digit is dropped, so the target digit never changes. A parameter of
  // 0x03 goes 0x13, 0x23, 0x33 and is reached on the third tick; a target of 0 is reached only on
  // the sixteenth, when 0xF0 wraps to 0x00.
  param = static_cast<uint8_t>(param + kCountStep);
  return (param >> 4) == (param & kStepMask);
}

}  // namespace

void VolumeSlideTick(uint8_t channel) {
  const uint8_t param = ChannelState.EffectParam[channel];
  const uint8_t step = param & kStepMask;
  const uint8_t level = ChannelState.VolumeLevel[channel];
  uint8_t next;
  // VolumeSlideSetup stores an upward step with this bit set and a downward step as the bare
  // digit.
  if (param & kSlideUp) {
    next = level + step >= kHighestLevel ? kHighestLevel : static_cast<uint8_t>(level + step);
  } else {
    next = level <= step ? 0 : static_cast<uint8_t>(level - step);
  }
  RampVolume(channel, next, kNoWait, kFast);
}

void PitchSlideDownTick(uint8_t channel) {
  int32_t& offset = ChannelState.PitchOffset[channel];
  // The offset is added to the note's period, so a growing offset lowers the pitch.
  offset = WrappingAdd(offset, 2 * ChannelState.EffectParam[channel]);
  NoteFrequency(channel, ChannelState.Note[channel], offset);
}

void PitchSlideUpTick(uint8_t channel) {
  int32_t& offset = ChannelState.PitchOffset[channel];
  offset = WrappingAdd(offset, -2 * ChannelState.EffectParam[channel]);
  NoteFrequency(channel, ChannelState.Note[channel], offset);
}

// The low digit of a note runs only from 0 to 11, so passing an octave needs 4 more to move into
// the high digit: 0x4A plus 5 gives t = 15 and 0x4A + 5 + 4 = 0x53.
uint8_t ArpeggioNote(uint8_t note, uint8_t semitones) {
  const int t = (note & kStepMask) + semitones;
  int carry = 0;
  if (t >= kSemitonesPerOctave) carry = kOctaveCarry;
  if (t >= 2 * kSemitonesPerOctave) carry = 2 * kOctaveCarry;
  return static_cast<uint8_t>(note + semitones + carry);
}

void ArpeggioTick(uint8_t channel) {
  uint8_t phase = static_cast<uint8_t>(PlayerPosition.ArpeggioPhase + 1);
  // ClearEffects relies on this wrap: it sets the phase to 2 so that this call plays the plain
  // note.
  if (phase == kArpeggioPhases) phase = 0;
  PlayerPosition.ArpeggioPhase = phase;
  const uint8_t note = ChannelState.Note[channel];
  const uint8_t param = ChannelState.EffectParam[channel];
  uint8_t played = note;
  if (phase == 1) played = ArpeggioNote(note, param >> 4);
  if (phase == 2) played = ArpeggioNote(note, param & kStepMask);
  NoteFrequency(channel, played, 0);
}

void NoteCutTick(uint8_t channel) {
  if (!CountReached(channel)) return;
  RampVolume(channel, 0, kWait, kFast);
  StopVoice(channel);
  // Left running, the count would match again sixteen ticks later.
  ChannelState.EffectCode[channel] = kEffectNone;
}

void NoteDelayTick(uint8_t channel) {
  if (!CountReached(channel)) return;
  // NoteDelay stored this note and volume when the row was decoded.
  TriggerNote(channel, ChannelState.Note[channel], ChannelState.DelayedVolume[channel]);
  ChannelState.EffectCode[channel] = kEffectNone;
}

void PatternDelayTick(uint8_t channel) {
  if (!PatternDelayDue(PlayerPosition.TickCounter, PlayerPosition.Speed)) return;
  PlayerPosition.TickCounter = kTickBeforeRowTick;
  // Each restart counts once; when the target is reached the effect ends, and the next row tick
  // can come.
  if (CountReached(channel)) ChannelState.EffectCode[channel] = kEffectNone;
}
