// The decode-time half of every command: position, speed and tempo changes,
// and the parameters the per-tick operations run on. Which effect code a
// command leaves is the shared rule EffectLeftBy (player/command_set.h).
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

void NoteDelay(uint8_t channel, uint8_t y, bool comes_due, uint8_t& note) {
  if (comes_due) {
    ChannelState.EffectParam[channel] = y;
    ChannelState.DelayedVolume[channel] = EventVolume;
    ChannelState.Note[channel] = note;
  }
  note = kNoNote;
  EventVolume = kNoVolume;
}

void SpecialCommand(uint8_t channel, uint8_t info, uint8_t code, uint8_t& note) {
  const uint8_t y = info & kDigit;
  switch (info >> 4) {
    case kPatternLoop:
      PatternLoop(y);
      break;
    case kNoteCutAfter:
      ChannelState.EffectParam[channel] = y;
      break;
    case kNoteDelayBy:
      NoteDelay(channel, y, code == kEffectNoteDelay, note);
      break;
    case kPatternDelayBy:
      if (code == kEffectPatternDelay) ChannelState.EffectParam[channel] = y;
      break;
    default:
      break;
  }
}

// Exx and Fxx: the fine form (xF0..xFF) moves the offset at once, by twice its
// digit; the normal form keeps the stored step on info 0.
void PitchSlide(uint8_t channel, uint8_t info, int32_t direction, uint8_t param) {
  if (IsFinePitchSlide(info)) {
    int32_t& offset = ChannelState.PitchOffset[channel];
    offset = WrappingAdd(offset, direction * 2 * (info & kDigit));
    return;
  }
  if (info != 0) ChannelState.EffectParam[channel] = param;
}

}  // namespace

void VolumeSlideSetup(uint8_t channel, uint8_t info) {
  const uint8_t x = info >> 4;
  const uint8_t y = info & kDigit;
  if (info == 0) return;  // the slide goes on with its stored step
  const uint8_t level = ChannelState.VolumeLevel[channel];
  if (y == kDigit && x != 0) {
    EventVolume = level + x >= kHighestLevel ? kHighestLevel : static_cast<uint8_t>(level + x);
  } else if (x == kDigit && y != 0) {
    EventVolume = level <= y ? 0 : static_cast<uint8_t>(level - y);
  } else {
    ChannelState.EffectParam[channel] = y != 0 ? y : static_cast<uint8_t>(kSlideUp + x);
  }
}

void ApplyCommand(uint8_t channel, uint8_t command, uint8_t info, uint8_t& note) {
  PlayerPositionRecord& p = PlayerPosition;
  const uint8_t code = EffectLeftBy(command, info, p.Speed);
  if (code != kEffectKept) ChannelState.EffectCode[channel] = code;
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
    case kVolumeSlideK:
    case kVolumeSlideL:
      VolumeSlideSetup(channel, info);
      break;
    case kPitchDown:
      PitchSlide(channel, info, +1, static_cast<uint8_t>(2 * info));
      break;
    case kPitchUp:
      PitchSlide(channel, info, -1, info);
      break;
    case kArpeggio:
      ChannelState.EffectParam[channel] = info;
      p.ArpeggioPhase = 0;
      break;
    case kSampleOffset:
      p.SampleOffset = info;
      break;
    case kSpecial:
      SpecialCommand(channel, info, code, note);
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
