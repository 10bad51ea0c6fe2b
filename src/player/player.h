// The player: position, channels, the tick handler, rows, effects, pitch and
// notes.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "player/channel_state.h"
#include "player/command_set.h"

struct PlayerPositionRecord {
  // Changes inside the timer interrupt while the show script polls it, as does Row, hence volatile
  // on both; a key press makes the script write them too.
  volatile uint8_t OrderPosition;
  uint8_t Pattern;
  volatile uint8_t Row;
  uint16_t ReadOffset;
  uint8_t Speed;
  // Counts up to Speed, where TimerTick zeroes it and decodes a row; a pattern delay sets 255, so
  // the next increment wraps to 0 and the row waits another Speed ticks.
  uint8_t TickCounter;
  uint8_t Tempo;
  uint8_t SampleOffset;
  uint8_t BreakRow;
  uint8_t ArpeggioPhase;
  uint16_t RowStartOffset;
  uint16_t LoopStartOffset;
  uint8_t LoopStartRow;
  uint8_t LoopState;
  uint8_t LoopJump;
  uint16_t TimerDivisor;
  InterruptHandler SavedTimerVector;
};

constexpr uint8_t kNoNote = 0xFF;
constexpr uint8_t kNoteCut = 0xFE;
constexpr uint8_t kNoVolume = 0xFF;

extern PlayerPositionRecord PlayerPosition;
extern uint8_t EventVolume;
extern int32_t PlaybackRate;

// Timer and tick handler.
void SetTimerRate();
void InstallTimer();
void RemoveTimer();
void TimerTick();
void AdvanceOrder();
// Reads on past `rows` rows of the current pattern (into it at a break row).
void SkipRows(uint8_t rows);

// Rows and commands.
void DecodeRow();
void VolumeSlideSetup(uint8_t channel, uint8_t info);

// Per-tick effects.
void VolumeSlideTick(uint8_t channel);
void PitchSlideDownTick(uint8_t channel);
void PitchSlideUpTick(uint8_t channel);
void ArpeggioTick(uint8_t channel);
void NoteCutTick(uint8_t channel);
void NoteDelayTick(uint8_t channel);
void PatternDelayTick(uint8_t channel);
// Octave and semitone sit in separate hex digits: 0x4A plus 7 reaches semitone 17, so 4 more is
// added to carry, giving 0x55.
uint8_t ArpeggioNote(uint8_t note, uint8_t semitones);

// Pitch, notes and channels.
void NoteFrequency(uint8_t channel, uint8_t note, int32_t pitch_offset);
void TriggerNote(uint8_t channel, uint8_t note, uint8_t volume);
void SetupChannels();
