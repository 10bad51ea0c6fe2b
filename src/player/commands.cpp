// The decode-time half of every command: position, speed and tempo changes,
// and the effect codes and parameters the per-tick operations run on.
#include "player/commands.h"

#include "card/card.h"
#include "player/pitch.h"
#include "player/player.h"

namespace {

constexpr uint8_t kDigit = 0x0F;
constexpr uint8_t kSlideUp = 0x40;

void PatternLoop(uint8_t y) {
  PlayerPositionRecord& p = PlayerPosition;
  const PatternLoopStep step = PatternLoopAfter(p.LoopState, y);
  if (step.Mark) {
    p.LoopStartOffset = p.RowStartOffset;
    p.LoopStartRow = p.Row;
  }
  if (step.Jump) p.LoopJump = 1;
  p.LoopState = step.State;
}

void NoteDelay(uint8_t channel, uint8_t y, uint8_t& note) {
  if (y != 0 && y < PlayerPosition.Speed) {
    ChannelState.EffectCode[channel] = kEffectNoteDelay;
    ChannelState.EffectParam[channel] = y;
    ChannelState.DelayedVolume[channel] = EventVolume;
    ChannelState.Note[channel] = note;
  }
  note = kNoNote;
  EventVolume = kNoVolume;
}

void SpecialCommand(uint8_t channel, uint8_t info, uint8_t& note) {
  const uint8_t y = info & kDigit;
  switch (info >> 4) {
    case kPatternLoop:
      PatternLoop(y);
      break;
    case kNoteCutAfter:
      ChannelState.EffectCode[channel] = kEffectNoteCut;
      ChannelState.EffectParam[channel] = y;
      break;
    case kNoteDelayBy:
      NoteDelay(channel, y, note);
      break;
    case kPatternDelayBy:
      if (y == 0) break;
      ChannelState.EffectCode[channel] = kEffectPatternDelay;
      ChannelState.EffectParam[channel] = y;
      break;
    default:
      break;
  }
}

// Exx and Fxx: the fine form (xF0..xFF) moves the offset at once, by twice its
// digit; the normal form leaves a slide and keeps the stored step on info 0.
void PitchSlide(uint8_t channel, uint8_t info, int32_t direction, uint8_t code, uint8_t param) {
  if (IsFinePitchSlide(info)) {
    ChannelState.EffectCode[channel] = kEffectFinePitch;
    int32_t& offset = ChannelState.PitchOffset[channel];
    offset = WrappingAdd(offset, direction * 2 * (info & kDigit));
    return;
  }
  ChannelState.EffectCode[channel] = code;
  if (info != 0) ChannelState.EffectParam[channel] = param;
}

}  // namespace

void VolumeSlideSetup(uint8_t channel, uint8_t info) {
  const uint8_t x = info >> 4;
  const uint8_t y = info & kDigit;
  const uint8_t level = ChannelState.VolumeLevel[channel];
  if (info == 0) {
    ChannelState.EffectCode[channel] = kEffectVolumeSlide;
  } else if (y == kDigit && x != 0) {
    EventVolume = level + x >= kHighestLevel ? kHighestLevel : static_cast<uint8_t>(level + x);
  } else if (x == kDigit && y != 0) {
    EventVolume = level <= y ? 0 : static_cast<uint8_t>(level - y);
  } else {
    ChannelState.EffectCode[channel] = kEffectVolumeSlide;
    ChannelState.EffectParam[channel] = y != 0 ? y : static_cast<uint8_t>(kSlideUp + x);
  }
}

void ApplyCommand(uint8_t channel, uint8_t command, uint8_t info, uint8_t& note) {
  PlayerPositionRecord& p = PlayerPosition;
  switch (command) {
    case kSetSpeed:
      p.Speed = info;
      break;
    case kPositionJump:
      p.Row = kJumpRow;
      p.OrderPosition = static_cast<uint8_t>(info - 1);
      break;
    case kPatternBreak:
      p.Row = kBreakRow;
      p.BreakRow = BreakRowOf(info);
      break;
    case kVolumeSlide:
      VolumeSlideSetup(channel, info);
      break;
    case kPitchDown:
      PitchSlide(channel, info, +1, kEffectPitchDown, static_cast<uint8_t>(2 * info));
      break;
    case kPitchUp:
      PitchSlide(channel, info, -1, kEffectPitchUp, info);
      break;
    case kArpeggio:
      ChannelState.EffectCode[channel] = kEffectArpeggio;
      ChannelState.EffectParam[channel] = info;
      p.ArpeggioPhase = 0;
      break;
    case kVolumeSlideK:
      VolumeSlideSetup(channel, info);
      ChannelState.EffectCode[channel] = kEffectVolumeSlideK;
      break;
    case kVolumeSlideL:
      VolumeSlideSetup(channel, info);
      ChannelState.EffectCode[channel] = kEffectVolumeSlideL;
      break;
    case kSampleOffset:
      p.SampleOffset = info;
      break;
    case kSpecial:
      SpecialCommand(channel, info, note);
      break;
    case kSetTempo:
      p.Tempo = info;
      SetTimerRate();
      break;
    case kSetPan:
      SetPan(channel, info & kDigit);
      break;
    default:
      break;  // not a command this player knows
  }
}
