// Finding the card, resetting it and setting its voice count.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "machine/gf1/gf1.h"

namespace card_test {
namespace {

// The bases at which a probe began (register 4Ch set to 0).
std::vector<uint16_t> ProbedBases(const RecordingHooks& hooks) {
  std::vector<uint16_t> bases;
  const auto& a = hooks.Accesses;
  // The bound leaves room to look at the access after i, and an empty list does not wrap.
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    // The register select port is base + 103h, so bases 210h to 280h give 313h to 383h, all ending
    // in 3.
    const bool register_select = a[i].Port >= 0x313 && a[i].Port <= 0x383 && (a[i].Port & 0xF) == 3;
    // A probe writes 4Ch twice, with 0 and then with 1. Only the select followed by a 0 at base +
    // 105h counts, so each probe is listed once; a select at 343h gives base 240h.
    if (a[i].Kind == PortAccessKind::kOut && register_select && a[i].Value == 0x4C &&
        a[i + 1].Port == a[i].Port + 2 && a[i + 1].Value == 0) {
      bases.push_back(static_cast<uint16_t>(a[i].Port - 0x103));
    }
  }
  return bases;
}

TEST(DetectCard, ScansTheBasesInOrderAndStopsAtTheCard) {
  struct Case {
    bool present;
    uint16_t base;
    int probes;
    bool found;
  };
  // The eighth base, 280h, is probed, yet a card there ends the program as not found, just as a
  // missing card does.
  const Case cases[] = {
      {true, 0x210, 1, true}, {true, 0x240, 4, true},  {true, 0x260, 6, true},
      {true, 0x270, 7, true}, {true, 0x280, 8, false}, {false, 0x240, 8, false},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.CardPresent = c.present;
    config.CardBase = c.base;
    RecordingHooks hooks;
    uint16_t found_at = 0;
    const RunOutcome outcome = RunCode(
        config,
        [&] {
          DetectCard();
          found_at = CardBase;
        },
        &hooks);
    std::vector<uint16_t> expected;
    // The bases rise by 10h: four probes give 210h, 220h, 230h and 240h.
    for (int k = 1; k <= c.probes; ++k) expected.push_back(static_cast<uint16_t>(0x200 + 16 * k));
    EXPECT_EQ(ProbedBases(hooks), expected) << std::hex << c.base;
    if (c.found) {
      EXPECT_EQ(found_at, c.base);
      EXPECT_EQ(outcome.ExitCode, 0);
    } else {
      EXPECT_EQ(outcome.ExitCode, 2);
      EXPECT_NE(outcome.Console.find(" not found.\r\n"), std::string::npos) << outcome.Console;
    }
  }
}

TEST(DetectCard, OneProbeWritesTwoAddressesAndReadsTheFirstBack) {
  const Expect e{0x210};
  MachineConfig config;
  config.CardBase = 0x210;
  const Lines trace = TraceOf([] {}, [] { DetectCard(); }, config);
  // The byte at 0 must still read AAh after 55h went to 100h. Port 317h is 210h + 107h, where
  // memory data passes.
  const Lines expected = e.Reg8(0x4C, 0) + Expect::Settle() + Expect::Settle() + e.Reg8(0x4C, 1) +
                         e.Address(0) + e.Out(0x107, 0xAA) + e.Address(0x100) + e.Out(0x107, 0x55) +
                         e.Address(0) + Lines{"in " + Hex(0x317) + " aa"};
  EXPECT_EQ(trace, expected);
}

TEST(ResetCard, StartsTheSynthesizerWithOutputAndFourteenVoices) {
  const Expect e;
  int voices = 0;
  const Lines trace = TraceOf([] { CardBase = 0x240; },
                              [&] {
                                ResetCard();
                                // Taken inside the run, because RunningCard refers to the machine
                                // now running.
                                voices = RunningCard().ActiveVoices();
                              });
  EXPECT_EQ(trace, e.Reg8(0x4C, 1) + Expect::Settle() + e.Reg8(0x4C, 7) + e.Reg8(0x0E, 0xCE));
  EXPECT_EQ(voices, 15) << "0CEh runs one voice more than asked";
}

TEST(SetActiveVoices, WritesC0hPlusTheCount) {
  const Expect e;
  struct Case {
    uint8_t count;
    uint8_t written;
    int card_voices;
  };
  // 16 needs a fifth bit: C0h + 10h is D0h, so a count cut to four bits would fail here.
  for (const Case c : {Case{14, 0xCE, 15}, Case{15, 0xCF, 16}, Case{16, 0xD0, 17}}) {
    int voices = 0;
    const Lines trace = TraceOf(ReadyCard, [&] {
      SetActiveVoices(c.count);
      voices = RunningCard().ActiveVoices();
    });
    EXPECT_EQ(trace, e.Reg8(0x0E, c.written)) << int(c.count);
    EXPECT_EQ(voices, c.card_voices);
  }
}

TEST(CardMemory, PokeAndPeekSetTheWholeAddressForEveryByte) {
  const Expect e;
  uint8_t peeked = 0;
  const Lines trace = TraceOf(ReadyCard, [&] {
    CardPoke(0x01ABCD, 0x5A);
    CardPoke(0xFE0102, 0x33);  // bits 23..20 go to the card, which ignores them
    peeked = CardPeek(0x01ABCD);
  });
  // Address 1ABCDh goes out as ABCDh in register 43h and 01h in 44h. With its top four bits
  // ignored, the second poke lands at E0102h and leaves the first byte as it was. Port 347h is
  // 240h + 107h.
  EXPECT_EQ(trace, e.Reg16(0x43, 0xABCD) + e.Reg8(0x44, 0x01) + e.Out(0x107, 0x5A) +
                       e.Reg16(0x43, 0x0102) + e.Reg8(0x44, 0xFE) + e.Out(0x107, 0x33) +
                       e.Reg16(0x43, 0xABCD) + e.Reg8(0x44, 0x01) + Lines{"in 347 5a"});
  EXPECT_EQ(peeked, 0x5A);
}

}  // namespace
}  // namespace card_test
