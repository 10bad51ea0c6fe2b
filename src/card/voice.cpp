// Programming a voice: pan, frequency, and starting it on a sample.
#include "card/card.h"
#include "card/registers.h"
#include "module/module_format.h"
#include "module/song_data.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kModeOnce = 0;
constexpr uint8_t kModeLoop = kLoopBit;
constexpr uint8_t kMixLineOutOnly = 1;  // line out on, line in and microphone off
constexpr uint32_t kHighWordShift = 7;
constexpr uint32_t kHighWordMask = 0x1FFF;
constexpr uint32_t kLowWordShift = 9;
constexpr int32_t kOffsetUnit = 256;

// Position and loop addresses are split over two registers: bits 7-19 go into the high word, bits
// 0-6 into the top of the low word. Address 0x12345 gives 0x0246 and 0x8A00; bits above 19 are
// dropped.
uint16_t HighWord(uint32_t address) {
  return static_cast<uint16_t>((address >> kHighWordShift) & kHighWordMask);
}
uint16_t LowWord(uint32_t address) { return static_cast<uint16_t>(address << kLowWordShift); }

void WriteAddress(uint8_t high_register, uint8_t low_register, uint32_t address) {
  WriteRegister16(high_register, HighWord(address));
  WriteRegister16(low_register, LowWord(address));
}

}  // namespace

void SetPan(uint8_t voice, uint8_t pan) {
  SelectVoice(voice);
  WriteRegister8(kPanRegister, pan);
}

void SetVoiceFrequency(uint8_t voice, uint16_t frequency_control) {
  SelectVoice(voice);
  WriteRegister16(kFrequencyRegister, frequency_control);
}

// The addresses are written before the control register because both modes have the stop bits
// clear, so that write sets the voice running from whatever position and bounds it then holds.
void StartVoice(uint8_t voice, uint8_t mode, uint32_t start, uint32_t loop_start, uint32_t end) {
  SelectVoice(voice);
  WriteAddress(kPositionHighRegister, kPositionLowRegister, start);
  WriteAddress(kLoopStartHighRegister, kLoopStartLowRegister, loop_start);
  WriteAddress(kLoopEndHighRegister, kLoopEndLowRegister, end);
  WriteRegister8(kVoiceControlRegister, mode);
  PortWrite8(static_cast<uint16_t>(CardBase + kMixControlPort), kMixLineOutOnly);
  WriteRegister8(kResetRegister, kResetRunningWithOutput);
}

// Instruments count from 1, and sample_offset moves the start in steps of 256 bytes.
void StartInstrumentVoice(uint8_t voice, uint8_t instrument, uint8_t sample_offset) {
  if (instrument == 0 || instrument > kMaxInstruments)
    return;  // our choice: no such record, ignored
  const InstrumentRecord& record = InstrumentAt(instrument);
  const int32_t base = record.CardAddress;
  int32_t offset = sample_offset * kOffsetUnit;
  if (record.Flags & kFlagLoop) {
    // An offset at or past the loop end starts the sample from its beginning instead. With LoopEnd
    // 4096 the last accepted start is 4095, so sample_offset 15 (3840) is kept and 16 (4096)
    // becomes 0.
    if (offset > record.LoopEnd - 1) offset = 0;
    StartVoice(voice, kModeLoop, static_cast<uint32_t>(base + offset),
               static_cast<uint32_t>(base + record.LoopBegin),
               static_cast<uint32_t>(base + record.LoopEnd));
  } else {
    // The same rule as for loops, but measured against the whole sample, since a one-shot voice
    // plays up to Length.
    if (offset > record.Length - 1) offset = 0;
    StartVoice(voice, kModeOnce, static_cast<uint32_t>(base + offset), static_cast<uint32_t>(base),
               static_cast<uint32_t>(base + record.Length));
  }
}
