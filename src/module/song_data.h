// The module in memory, its reader and the sample transfer to card memory.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct InstrumentRecord {
  uint8_t Type;              // 1 = sampled instrument
  uint16_t SampleParagraph;  // sample data at this value x 16
  int32_t Length;
  int32_t LoopBegin;
  int32_t LoopEnd;
  uint8_t Volume;  // default volume 0..64
  uint8_t Flags;   // bit 0: the sample loops
  int32_t C2Speed;
  int32_t CardAddress;  // set by UploadSample
};

constexpr uint16_t kMaxOrders = 256;
constexpr uint16_t kMaxInstruments = 99;
constexpr uint16_t kMaxPatterns = 256;
constexpr uint32_t kSampleBufferSize = 64002;

struct SongDataRecord {
  uint16_t OrderCount;
  uint16_t InstrumentCount;
  uint16_t PatternCount;
  uint8_t InitialSpeed;
  uint8_t InitialTempo;
  uint8_t ChannelSettings[32];
  uint8_t ChannelCount;
  uint8_t ActiveVoices;
  uint8_t OrderList[kMaxOrders];
  InstrumentRecord Instruments[kMaxInstruments + 1];  // 1..99; 0 stays all zero
  MemoryBlock PatternBlocks[kMaxPatterns];
  uint16_t InstrumentParapointers[kMaxInstruments + 2];  // 1..100
  uint16_t PatternParapointers[kMaxPatterns];
};

extern SongDataRecord SongData;
extern MemoryBlock SampleBuffer;
extern uint32_t UploadCursor;
// The module file while LoadModule reads it; FatalError closes it on codes 3 to 6.
extern FileHandle ModuleFile;

// The record of instrument n; 0 and numbers past 99 give an all-zero record.
const InstrumentRecord& InstrumentAt(uint8_t n);

void LoadModule(const char* name);
void UploadSample(uint8_t instrument);
