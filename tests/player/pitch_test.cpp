// The pitch arithmetic, and the arpeggio's note transposition.
#include "player/pitch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "player/player.h"

namespace {

struct PitchCase {
  uint8_t Note;
  int32_t C2Speed;
  int32_t Rate;
  int32_t Offset;
  std::optional<uint16_t> Control;
};

class FrequencyControlTest : public testing::TestWithParam<PitchCase> {};

std::string PitchCaseName(const testing::TestParamInfo<PitchCase>& info) {
  const PitchCase& c = info.param;
  char name[80];
  std::snprintf(name, sizeof name, "Note%02X_C2Speed%d_Rate%d_Offset%s%d", c.Note, c.C2Speed,
                c.Rate, c.Offset < 0 ? "Minus" : "", c.Offset < 0 ? -c.Offset : c.Offset);
  return name;
}

TEST_P(FrequencyControlTest, GivesTheControlWord) {
  const PitchCase& c = GetParam();
  EXPECT_EQ(FrequencyControl(c.Note, c.C2Speed, c.Offset, c.Rate), c.Control)
      << std::hex << "note " << int{c.Note} << std::dec << " offset " << c.Offset;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FrequencyControlTest,
    testing::Values(PitchCase{0x40, 8363, 44100, 0, 206}, PitchCase{0x40, 8363, 41160, 0, 220},
                    PitchCase{0x40, 8363, 38587, 0, 236}, PitchCase{0x40, 8363, 44100, 100, 194},
                    PitchCase{0x40, 8363, 44100, -100, 220}, PitchCase{0x24, 8363, 41160, 0, 70},
                    // Twice the C2 speed equals one octave up, although the sample
                    // rates differ by 1 (17718 and 17719): the step is truncated first.
                    PitchCase{0x40, 2 * 8363, 44100, 0, 412}, PitchCase{0x50, 8363, 44100, 0, 412},
                    // Step 133804 times 16726 passes 2^31 and wraps negative.
                    PitchCase{0x7B, 2 * 8363, 44100, 0, 59826}),
    PitchCaseName);

INSTANTIATE_TEST_SUITE_P(
    Limits, FrequencyControlTest,
    testing::Values(
        // A negative period shifted as an unsigned pattern: a huge scaled period, step 0.
        PitchCase{0x40, 8363, 44100, -1626, 0},
        // At octave 0 the scaled period stays negative (-160) and the arithmetic runs on.
        PitchCase{0x00, 8363, 44100, -1626, 63460},
        // No scaled period to divide by: octave 15, octave 14 from semitone 8, period 0.
        PitchCase{0xF0, 8363, 44100, 0, std::nullopt},
        PitchCase{0xE8, 8363, 44100, 0, std::nullopt}, PitchCase{0xE7, 8363, 44100, 0, 64078},
        PitchCase{0x40, 8363, 44100, -1616, std::nullopt},
        // Semitones 12 to 15 count on into the next octave.
        PitchCase{0x4C, 8363, 44100, 0, 412}, PitchCase{0x5C, 8363, 44100, 0, 822},
        PitchCase{0xFF, 8363, 44100, 0, std::nullopt},
        // Before the channels are set up there is no output rate.
        PitchCase{0x40, 8363, 0, 0, std::nullopt}),
    PitchCaseName);

TEST(ArpeggioNoteTest, CarriesTwelveSemitonesIntoTheOctave) {
  struct {
    uint8_t Note, Semitones, Result;
  } const cases[] = {{0x40, 4, 0x44},  {0x45, 7, 0x50}, {0x47, 7, 0x52}, {0x4B, 15, 0x62},
                     {0x40, 12, 0x50}, {0x4B, 0, 0x4B}, {0xFB, 15, 0x12}};
  for (const auto& c : cases) {
    EXPECT_EQ(ArpeggioNote(c.Note, c.Semitones), c.Result)
        << std::hex << int{c.Note} << " + " << int{c.Semitones};
  }
}

}  // namespace
