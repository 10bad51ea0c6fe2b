// Programming a voice: pan, frequency, the voice start and the addresses an
// instrument's sample and a sample offset give.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "machine/gf1/gf1.h"
#include "module/song_data.h"

namespace card_test {
namespace {

// Each check runs a driver call through TraceOf, after a setup step that readies the card, and
// compares the whole list of port accesses, so an extra, missing or reordered write fails it. The
// register values are spelled out for the direct voice calls. Starting an instrument is instead
// compared with the trace of an equivalent StartVoice call, so it relies on the StartVoice test
// for the register encoding.
const Expect e;

TEST(VoiceProgramming, PanAndFrequencyAreSingleRegisterWrites) {
  EXPECT_EQ(TraceOf(ReadyCard, [] { SetPan(3, 14); }), e.Voice(3) + e.Reg8(0x0C, 14));
  EXPECT_EQ(TraceOf(ReadyCard, [] { SetVoiceFrequency(9, 0x1234); }),
            e.Voice(9) + e.Reg16(0x01, 0x1234));
}

// An address is split into its bits from 7 up and its low 7 bits shifted left by 9: 345h gives
// 0006h and 8A00h.
TEST(StartVoice, WritesTheAddressesThenTheModeThenSwitchesTheOutputOn) {
  uint32_t position = 0;
  uint8_t control = 0;
  const Lines trace = TraceOf(ReadyCard, [&] {
    StartVoice(5, 8, 0x345, 0x12345678, 0xABCDEF);
    // These reads must add no port access, or the trace below would differ.
    position = RunningCard().VoicePosition(5);
    control = RunningCard().VoiceControl(5);
  });
  // Bits above 19 never reach the card: 12345678h is sent as 45678h.
  EXPECT_EQ(trace, e.Voice(5) + e.Reg16(0x0A, 0x0006) + e.Reg16(0x0B, 0x8A00) +
                       e.Reg16(0x02, 0x08AC) + e.Reg16(0x03, 0xF000) + e.Reg16(0x04, 0x179B) +
                       e.Reg16(0x05, 0xDE00) + e.Reg8(0x00, 0x08) + e.Out(0x000, 0x01) +
                       e.Reg8(0x4C, 0x07));
  // The position carries 9 fraction bits: 345h << 9 is 68A00h, the two words written to 0Ah and
  // 0Bh joined.
  EXPECT_EQ(position, 0x345u << 9);
  EXPECT_EQ(control, 0x08);
}

struct InstrumentCase {
  const char* name;
  int32_t card_address, length, loop_begin, loop_end;
  uint8_t flags;
  // Counts steps of 256 addresses.
  uint8_t sample_offset;
  // What StartVoice receives.
  uint8_t mode;
  // Absolute card addresses; a sample played once has its loop start at the card address.
  uint32_t start, loop_start, end;
};

TEST(StartInstrumentVoice, ComputesTheAddressesFromTheInstrumentAndTheOffset) {
  // An offset past the last playable address is dropped, not clamped: 2 * 256 = 512 exceeds 499,
  // so play starts at 256, but with loop end 513 it equals 512 and is used.
  const InstrumentCase cases[] = {
      {"loop, no offset", 256, 1000, 100, 500, 1, 0, 8, 256, 356, 756},
      {"loop, offset below loop end", 256, 1000, 100, 500, 1, 1, 8, 512, 356, 756},
      {"loop, offset past loop end - 1", 256, 1000, 100, 500, 1, 2, 8, 256, 356, 756},
      {"loop, offset at loop end - 1", 0, 1000, 0, 513, 1, 2, 8, 512, 0, 513},
      {"once, offset inside", 100, 700, 0, 0, 0, 2, 0, 612, 100, 800},
      {"once, offset past length - 1", 100, 700, 0, 0, 0, 3, 0, 100, 100, 800},
      {"once, offset at length - 1", 100, 257, 0, 0, 0, 1, 0, 356, 100, 357},
      {"once, length 0", 40, 0, 0, 0, 0, 1, 0, 40, 40, 40},
      {"flags other than bit 0 play once", 10, 300, 0, 200, 0xFE, 0, 0, 10, 10, 310},
  };
  for (const InstrumentCase& c : cases) {
    auto setup = [&] {
      ReadyCard();
      InstrumentRecord& record = SongData.Instruments[7];
      record.Type = 1;
      record.CardAddress = c.card_address;
      record.Length = c.length;
      record.LoopBegin = c.loop_begin;
      record.LoopEnd = c.loop_end;
      record.Flags = c.flags;
    };
    // Both traces start from the same setup, so only the calls can make them differ.
    const Lines trace = TraceOf(setup, [&] { StartInstrumentVoice(2, 7, c.sample_offset); });
    const Lines expected =
        TraceOf(setup, [&] { StartVoice(2, c.mode, c.start, c.loop_start, c.end); });
    EXPECT_EQ(trace, expected) << c.name;
  }
}

// Not even the voice select may be written.
TEST(StartInstrumentVoice, InstrumentNumbersOutsideTheTableAreIgnored) {
  for (uint8_t instrument : {0, 100, 255}) {
    EXPECT_TRUE(TraceOf(ReadyCard, [&] { StartInstrumentVoice(1, instrument, 0); }).empty())
        << int(instrument);
  }
}

}  // namespace
}  // namespace card_test
