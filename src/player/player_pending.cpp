// Stand-ins for what has not been built yet. Delete each one as its real
// definition lands elsewhere in this folder; delete the file when empty.
#include "player/player.h"
#include "driver/driver.h"

PlayerPositionRecord PlayerPosition;
ChannelStateRecord ChannelState;
uint8_t EventVolume;
int32_t PlaybackRate;
extern const int32_t PeriodTable[12] = {};
extern const int32_t RateTable[3] = {};
void SetTimerRate() {}
void InstallTimer() {}
void RemoveTimer() {}
void TimerTick() {}
void AdvanceOrder() {}
void SkipToBreakRow() {}
void DecodeRow() {}
void VolumeSlideSetup(uint8_t, uint8_t) {}
void VolumeSlideTick(uint8_t) {}
void PitchSlideDownTick(uint8_t) {}
void PitchSlideUpTick(uint8_t) {}
void ArpeggioTick(uint8_t) {}
void NoteCutTick(uint8_t) {}
void NoteDelayTick(uint8_t) {}
void PatternDelayTick(uint8_t) {}
uint8_t ArpeggioNote(uint8_t note, uint8_t) { return note; }
void NoteFrequency(uint8_t, uint8_t, int32_t) {}
void TriggerNote(uint8_t, uint8_t, uint8_t) {}
void SetupChannels() {}
void ZeroPlayerGlobals() {}
