// The tick timer and its handler: the rate from the tempo, the handler's fixed
// order of work on every interrupt, and the step from one row to the next.
#include "module/song_data.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/tempo.h"

namespace {

// Programmable interval timer and interrupt controller (docs/hardware.md,
// "Timer and interrupts").
constexpr uint16_t kTimerModePort = 0x43;
constexpr uint16_t kTimerChannel0Port = 0x40;
constexpr uint8_t kChannel0LowHighRateGenerator = 0x34;
constexpr uint16_t kInterruptCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kChainVector = 0xEF;

void WriteTimerDivisor(uint16_t divisor) {
  PortWrite8(kTimerModePort, kChannel0LowHighRateGenerator);
  PortWrite8(kTimerChannel0Port, static_cast<uint8_t>(divisor));
  PortWrite8(kTimerChannel0Port, static_cast<uint8_t>(divisor >> 8));
}

// The channels the effect pass covers: ChannelCount, never more than the
// arrays hold (a guard of ours, docs/system.md).
uint8_t EffectChannels() {
  return SongData.ChannelCount < kChannels ? SongData.ChannelCount : kChannels;
}

void RunEffect(uint8_t channel) {
  switch (ChannelState.EffectCode[channel]) {
    case kEffectVolumeSlide:
    case kEffectVolumeSlideK:
    case kEffectVolumeSlideL:
      VolumeSlideTick(channel);
      break;
    case kEffectPitchDown:
      PitchSlideDownTick(channel);
      break;
    case kEffectPitchUp:
      PitchSlideUpTick(channel);
      break;
    case kEffectArpeggio:
      ArpeggioTick(channel);
      break;
    case kEffectNoteCut:
      NoteCutTick(channel);
      break;
    case kEffectNoteDelay:
      NoteDelayTick(channel);
      break;
    case kEffectPatternDelay:
      PatternDelayTick(channel);
      break;
    default:
      break;
  }
}

// At a row tick every effect ends; an arpeggio first plays its plain note again.
void ClearEffects() {
  for (uint8_t channel = 0; channel < EffectChannels(); ++channel) {
    if (ChannelState.EffectCode[channel] == kEffectArpeggio) {
      PlayerPosition.ArpeggioPhase = 2;
      ArpeggioTick(channel);
    }
    ChannelState.EffectCode[channel] = kEffectNone;
  }
}

void EndOfRow() {
  PlayerPositionRecord& p = PlayerPosition;
  const bool loop_jump = p.LoopJump == 1;
  const RowEndStep step = RowEndOf(p.Row, p.BreakRow, p.LoopState, loop_jump, p.LoopStartRow);
  p.ReadOffset = loop_jump ? p.LoopStartOffset : static_cast<uint16_t>(p.ReadOffset + 1);
  p.LoopState = step.LoopState;
  p.Row = step.Row;
  if (step.NextOrder) {
    AdvanceOrder();
    SkipRows(step.Row);
  }
}

}  // namespace

void SetTimerRate() {
  const uint16_t divisor = TimerDivisorFor(PlayerPosition.Tempo);
  PlayerPosition.TimerDivisor = divisor;
  const bool enabled = SaveInterruptState();
  DisableInterrupts();
  WriteTimerDivisor(divisor);
  RestoreInterruptState(enabled);
}

void InstallTimer() {
  PlayerPositionRecord& p = PlayerPosition;
  p.SavedTimerVector = GetInterruptVector(kTimerVector);
  SetInterruptVector(kChainVector, p.SavedTimerVector);
  p.OrderPosition = 0;
  p.Pattern = SongData.OrderList[0];  // taken as it stands, marker or not
  p.Row = 0;
  p.ReadOffset = 0;
  p.ArpeggioPhase = 0;
  p.LoopState = 0;
  p.Tempo = SongData.InitialTempo;
  p.Speed = SongData.InitialSpeed;
  p.TickCounter = 0;
  SetInterruptVector(kTimerVector, TimerTick);
  SetTimerRate();
}

void RemoveTimer() {
  DisableInterrupts();
  WriteTimerDivisor(kSlowestDivisor);  // 65535, not 0, which the timer takes as 65536
  EnableInterrupts();
  SetInterruptVector(kTimerVector, PlayerPosition.SavedTimerVector);
}

void TimerTick() {
  PortWrite8(kInterruptCommandPort, kEndOfInterrupt);
  for (uint8_t channel = 0; channel < EffectChannels(); ++channel) RunEffect(channel);
  PlayerPositionRecord& p = PlayerPosition;
  p.TickCounter = static_cast<uint8_t>(p.TickCounter + 1);
  // Equality only: with speed 0 the counter passes all 256 values first.
  if (p.TickCounter != p.Speed) return;
  RaiseInterrupt(kChainVector);  // the previous handler runs once per row
  p.TickCounter = 0;
  p.RowStartOffset = p.ReadOffset;
  p.LoopJump = 0;
  ClearEffects();
  DecodeRow();
  EndOfRow();
}
