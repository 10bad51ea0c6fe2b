// The module reader: what lands in SongData, and how it copes with files that
// go past its tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fixtures/module_load_fixture.h"
#include "s3m_writer.h"

namespace {

// The bytes count up from the seed and wrap at 256, so samples with different seeds differ from
// their first byte on.
s3m::Instrument Sampled(uint32_t size, uint8_t seed) {
  s3m::Instrument instrument;
  for (uint32_t i = 0; i < size; ++i) instrument.Data.push_back(static_cast<uint8_t>(seed + i));
  return instrument;
}

TEST(LoadModule, FillsSongDataFromTheFile) {
  s3m::Module song;
  song.InitialSpeed = 3;
  song.InitialTempo = 150;
  song.ChannelSettings = s3m::StandardChannelSettings(3);
  // The skip and end markers are entries like any other, which is why OrderCount is expected to be
  // 4 and not 2.
  song.Orders = {1, 0, s3m::kOrderSkip, s3m::kOrderEnd};
  s3m::Instrument first = Sampled(300, 5);
  first.Loop = true;
  first.LoopBegin = 10;
  first.LoopEnd = 250;
  first.Volume = 40;
  first.C2Speed = 22050;
  first.RawHeader = {{0x0D, 0x7F}};  // the unused high byte of the sample position
  s3m::Instrument other{.Type = 2, .Volume = 17, .C2Speed = 8363};
  // The two bytes are stored low first, 34h then 12h, and must come back as CardAddress 1234h.
  other.RawHeader = {{0x28, 0x34}, {0x29, 0x12}};  // a type-2 record keeps the file's field
  song.Instruments = {first, other};
  std::vector<s3m::Event> events = {
      {.Row = 0, .Channel = 2, .Note = s3m::Note(5, 7), .Instrument = 1, .Volume = 30}};
  song.Patterns.push_back({.Events = events});
  song.Patterns.push_back({.Packed = std::vector<uint8_t>{9, 8, 7}});
  // Build fills this with the file offsets it chose, so the pointers in SongData can be checked
  // against the real layout.
  s3m::Layout at;
  std::vector<uint8_t> file = s3m::Build(song, &at);

  LoadedModule loaded = LoadFile(file);

  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  const SongDataRecord& data = loaded.Song;
  EXPECT_EQ(data.OrderCount, 4);
  EXPECT_EQ(data.InstrumentCount, 2);
  EXPECT_EQ(data.PatternCount, 2);
  EXPECT_EQ(data.InitialSpeed, 3);
  EXPECT_EQ(data.InitialTempo, 150);
  EXPECT_EQ(data.ChannelSettings[2], 1);
  EXPECT_EQ(data.ChannelSettings[3], 0xFF);
  // Reads one entry past the count: the 0 shows that the rest of the table is clear.
  EXPECT_EQ(std::vector<uint8_t>(data.OrderList, data.OrderList + 5),
            (std::vector<uint8_t>{1, 0, 0xFE, 0xFF, 0}));
  // Instruments are numbered from 1 in SongData but from 0 in the layout, hence index 1 against
  // index 0. Patterns count from 0 on both sides.
  EXPECT_EQ(data.InstrumentParapointers[1] * 16u, at.InstrumentHeaderAt[0]);
  EXPECT_EQ(data.PatternParapointers[1] * 16u, at.PatternAt[1]);

  const InstrumentRecord& one = data.Instruments[1];
  EXPECT_EQ(one.Type, 1);
  // This also proves that the 7Fh planted in the high byte is left out of the paragraph; otherwise
  // the product would not match the sample's offset.
  EXPECT_EQ(one.SampleParagraph * 16u, at.SampleDataAt[0]);
  EXPECT_EQ(one.Length, 300);
  EXPECT_EQ(one.LoopBegin, 10);
  EXPECT_EQ(one.LoopEnd, 250);
  EXPECT_EQ(one.Volume, 40);
  EXPECT_EQ(one.Flags, 1);
  EXPECT_EQ(one.C2Speed, 22050);
  EXPECT_EQ(data.Instruments[2].Type, 2);
  EXPECT_EQ(data.Instruments[2].Volume, 17);
  EXPECT_EQ(data.Instruments[2].CardAddress, 0x1234);
  EXPECT_EQ(data.Instruments[3].Type, 0);

  // A loaded block holds the packed events alone, without the length word that precedes them in
  // the file.
  EXPECT_EQ(loaded.Patterns[0], s3m::PackEvents(events));
  EXPECT_EQ(loaded.Patterns[1], (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_TRUE(loaded.Patterns[2].empty());
  // The pattern blocks stay taken; the sample area was given back.
  EXPECT_EQ(loaded.FreeBefore - loaded.FreeAfter, loaded.Patterns[0].size() + 3);
}

TEST(LoadModule, InstrumentAtGivesAnEmptyRecordOutsideTheTable) {
  // InstrumentAt reads the live SongData, so ask inside a run.
  s3m::Module song;
  song.Instruments.push_back(Sampled(4, 1));
  TempDirectory folder;
  folder.Write("speed-up.s3m", s3m::Build(song));
  MachineConfig config;
  config.Directory = folder.Path();
  // Static because the lambda captures nothing and could not reach an ordinary local; the values
  // are compared once the run is over.
  static std::array<uint8_t, 3> types;
  RunOutcome outcome = RunCode(config, [] {
    LoadModule("speed-up.s3m");
    // Index 0 lies below the first instrument and 200 above the table's 99, so both must give type
    // 0, while 1 is the loaded sample.
    types = {InstrumentAt(0).Type, InstrumentAt(1).Type, InstrumentAt(200).Type};
  });
  ASSERT_EQ(outcome.ExitCode, 0) << outcome.Console;
  EXPECT_EQ(types, (std::array<uint8_t, 3>{0, 1, 0}));
}

struct ChannelCase {
  const char* Name;
  std::vector<uint8_t> InUse;  // settings of channels 0.., the rest 255
  uint8_t Count;
  // The count, but at least 14: 13 channels give 14 voices, 15 give 15.
  uint8_t Voices;
};

class ChannelCounts : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelCounts, CountSettingsBelowSixteen) {
  s3m::Module song;
  // The unused setting goes in first, so channels a case does not list cannot add to the count.
  // The copy below has no bound of its own: a case must not list more settings than the array
  // holds.
  song.ChannelSettings.fill(s3m::kChannelUnused);
  const std::vector<uint8_t>& settings = GetParam().InUse;
  std::copy(settings.begin(), settings.end(), song.ChannelSettings.begin());
  LoadedModule loaded = LoadFile(s3m::Build(song));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  EXPECT_EQ(loaded.Song.ChannelCount, GetParam().Count);
  EXPECT_EQ(loaded.Song.ActiveVoices, GetParam().Voices);
}

// The parentheses matter: with braces this would be a vector of two elements, count and value.
std::vector<uint8_t> Repeat(uint8_t value, int count) { return std::vector<uint8_t>(count, value); }

// Thirteen to Fifteen step across the floor of 14 voices. In ThreeWithGaps 0, 8 and 15 are below
// sixteen and count, while FFh and 90h do not, which gives 3 channels and still 14 voices.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChannelCounts,
    testing::Values(ChannelCase{"None", {}, 0, 14},
                    // 16 and up never count: unused, bit 7 set, anything else.
                    ChannelCase{"SixteenAndUp", {16, 0x80, 0x87, 0x8F, 254, 100}, 0, 14},
                    ChannelCase{"Thirteen", Repeat(3, 13), 13, 14},
                    ChannelCase{"Fourteen", Repeat(9, 14), 14, 14},
                    ChannelCase{"Fifteen", Repeat(15, 15), 15, 15},
                    ChannelCase{"Sixteen", Repeat(0, 16), 16, 16},
                    ChannelCase{"Seventeen", Repeat(8, 17), 17, 17},
                    ChannelCase{"ThirtyTwo", Repeat(7, 32), 32, 32},
                    // Gaps: only the count matters, not where the channels are.
                    ChannelCase{"ThreeWithGaps", {0xFF, 0, 0xFF, 8, 0x90, 15}, 3, 14}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LoadModule, ZeroCountsReadNothingButStillTakeTheSampleArea) {
  LoadedModule loaded = LoadFile(s3m::Build(s3m::Module{}));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  EXPECT_EQ(loaded.Song.OrderCount, 0);
  for (uint8_t order : loaded.Song.OrderList) EXPECT_EQ(order, 0);
  for (const auto& pattern : loaded.Patterns) EXPECT_TRUE(pattern.empty());
  // The sample area is given back after loading, so without patterns nothing stays taken.
  EXPECT_EQ(loaded.FreeAfter, loaded.FreeBefore);

  // With too little memory even a module without samples ends with exit code 6, which shows that
  // the area is claimed whatever the counts are.
  LoadedModule short_of_memory = LoadFile(s3m::Build(s3m::Module{}), 64001);
  EXPECT_EQ(short_of_memory.ExitCode, 6);
}

TEST(LoadModule, ReadsInstrumentHeadersFromExactlyParapointerTimesSixteen) {
  s3m::Module song;
  // The parapointers are 0800h, 1000h and F000h. The last is negative as a signed 16-bit number,
  // and from 65536 on the offset no longer fits in 16 bits, so the product needs unsigned, wider
  // arithmetic. Each header has its own volume and speed, so one read from the wrong place shows
  // up.
  const uint32_t offsets[] = {32768, 65536, 0xF0000};
  for (int i = 0; i < 3; ++i) {
    s3m::Instrument instrument = Sampled(20, static_cast<uint8_t>(i));
    instrument.HeaderAt = offsets[i];
    instrument.Volume = static_cast<uint8_t>(10 + i);
    instrument.C2Speed = 10000u + i;
    song.Instruments.push_back(instrument);
  }
  LoadedModule loaded = LoadFile(s3m::Build(song));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  for (int i = 0; i < 3; ++i) {
    const InstrumentRecord& record = loaded.Song.Instruments[i + 1];
    EXPECT_EQ(loaded.Song.InstrumentParapointers[i + 1] * 16u, offsets[i]);
    EXPECT_EQ(record.Volume, 10 + i);
    EXPECT_EQ(record.C2Speed, 10000 + i);
    EXPECT_EQ(record.Length, 20);
  }
}

TEST(LoadModule, EmptySlotReadsNothingAndTheNextInstrumentIsIntact) {
  s3m::Module song;
  // The sampled instrument comes second, so anything the empty slot wrongly consumed or left
  // behind would spoil its length.
  song.Instruments = {s3m::Instrument{.Type = 0, .Volume = 0, .C2Speed = 0}, Sampled(50, 9)};
  LoadedModule loaded = LoadFile(s3m::Build(song));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  const InstrumentRecord& empty = loaded.Song.Instruments[1];
  EXPECT_EQ(empty.Type, 0);
  EXPECT_EQ(empty.SampleParagraph, 0);
  EXPECT_EQ(empty.Length, 0);
  EXPECT_EQ(loaded.Song.Instruments[2].Length, 50);
}

TEST(LoadModule, PatternLengthWordsOfTwoAndBelowGiveEmptyBlocks) {
  std::vector<s3m::Event> events = {{.Row = 1, .Channel = 0, .Volume = 5}};
  s3m::Module song;
  // With no LengthWord given the word is 2, which counts only itself and leaves no data.
  song.Patterns = {s3m::Pattern{.Packed = std::vector<uint8_t>{}},
                   // Below 2 cannot count its own word: taken as an empty pattern.
                   s3m::Pattern{.Packed = std::vector<uint8_t>{}, .LengthWord = 0},
                   s3m::Pattern{.Packed = std::vector<uint8_t>{}, .LengthWord = 1},
                   s3m::Pattern{.Events = events}};
  LoadedModule loaded = LoadFile(s3m::Build(song));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(loaded.Patterns[p].empty()) << p;
  EXPECT_EQ(loaded.Patterns[3], s3m::PackEvents(events));
  // The three empty patterns take no memory at all; the whole difference is the last one.
  EXPECT_EQ(loaded.FreeBefore - loaded.FreeAfter, loaded.Patterns[3].size());
}

// The tables follow one another in the file, so a reader that keeps 256 of 300 orders must still
// step over the other 44 to find the instrument pointers, and likewise over the 2 surplus
// instruments to find the patterns. Speeds of 1000 + n and patterns holding their own number
// reveal any slip.
TEST(LoadModule, CountsPastCapacityAreCutAndLaterTablesStillRightlyPlaced) {
  s3m::Module song;
  for (int i = 0; i < 300; ++i) song.Orders.push_back(static_cast<uint8_t>(i * 3));
  for (int n = 1; n <= 101; ++n) {
    s3m::Instrument instrument = Sampled(1, static_cast<uint8_t>(n));
    instrument.C2Speed = 1000u + n;
    song.Instruments.push_back(instrument);
  }
  for (int p = 0; p < 257; ++p) {
    song.Patterns.push_back(
        {.Packed = std::vector<uint8_t>{static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)}});
  }
  LoadedModule loaded = LoadFile(s3m::Build(song));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  const SongDataRecord& data = loaded.Song;
  EXPECT_EQ(data.OrderCount, 256);
  // 255 * 3 is 765, which wraps to 253 in a byte, just as it did when the order was written.
  EXPECT_EQ(data.OrderList[255], static_cast<uint8_t>(255 * 3));
  EXPECT_EQ(data.InstrumentCount, 99);
  EXPECT_EQ(data.Instruments[1].C2Speed, 1001);
  EXPECT_EQ(data.Instruments[99].C2Speed, 1099);
  EXPECT_EQ(data.PatternCount, 256);
  EXPECT_EQ(loaded.Patterns[0], (std::vector<uint8_t>{0, 0}));
  // Pattern 256, the one cut off, holds {0, 1}, so it cannot be mistaken for pattern 0 or 255.
  EXPECT_EQ(loaded.Patterns[255], (std::vector<uint8_t>{255, 0}));
}

struct SampleCase {
  const char* Name;
  uint32_t DataBytes;
  // Replaces the length stored in the header; when empty, the header gives the real size,
  // DataBytes.
  std::optional<uint32_t> LengthField;
  bool Loop;
  uint32_t LoopBegin, LoopEnd;
  int32_t Length, KeptBegin, KeptEnd;  // as the record holds them
};

class SampleCapacity : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleCapacity, SampleAndLoopAreCutToTheSampleArea) {
  const SampleCase& c = GetParam();
  s3m::Module song;
  s3m::Instrument instrument = Sampled(c.DataBytes, 0);
  instrument.Length = c.LengthField;
  instrument.Loop = c.Loop;
  instrument.LoopBegin = c.LoopBegin;
  instrument.LoopEnd = c.LoopEnd;
  // The short second sample checks that cutting the first does not disturb what is read after it.
  song.Instruments = {instrument, Sampled(10, 1)};
  LoadedModule loaded = LoadFile(s3m::Build(song));
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  const InstrumentRecord& record = loaded.Song.Instruments[1];
  EXPECT_EQ(record.Length, c.Length);
  EXPECT_EQ(record.LoopBegin, c.KeptBegin);
  EXPECT_EQ(record.LoopEnd, c.KeptEnd);
  EXPECT_EQ(loaded.Song.Instruments[2].Length, 10);
}

// The sample is cut to 64001 bytes first and the loop is then cut to that length, so a loop from
// 65000 to 66000 collapses to 64001 at both ends. Stored values with the top bit set count as too
// large, not as negative: a length of 80000000h gives 64001, and a loop start of FFFFFFF0h in a
// 100-byte sample gives 100, not 0.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SampleCapacity,
    testing::Values(
        SampleCase{"Largest", 64001, {}, true, 0, 64001, 64001, 0, 64001},
        SampleCase{"OneTooLong", 64002, {}, false, 0, 0, 64001, 0, 0},
        SampleCase{"LongLoopingSample", 70000, {}, true, 65000, 66000, 64001, 64001, 64001},
        SampleCase{"NegativeLength", 64001, 0x80000000u, false, 0, 0, 64001, 0, 0},
        SampleCase{"LoopEndPastSample", 100, {}, true, 50, 150, 100, 50, 100},
        SampleCase{"LoopPastSample", 100, {}, true, 0xFFFFFFF0u, 0x7FFFFFFFu, 100, 100, 100},
        // Without the loop flag the bounds are never used, so they stay as stored.
        SampleCase{"NotLooping", 100, {}, false, 50, 150, 100, 50, 150}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.Name); });

TEST(LoadModule, CutSampleKeepsItsFirstBytesAndTheNextSampleFollowsIt) {
  s3m::Module song;
  s3m::Instrument longest;
  // The step of 13 is odd, so the bytes repeat only every 256 positions and neighbours differ; a
  // sample placed one byte off would be noticed.
  for (uint32_t i = 0; i < 70000; ++i) longest.Data.push_back(static_cast<uint8_t>(i * 13 + 1));
  song.Instruments = {longest, Sampled(10, 0x90)};
  // The list names the card addresses to read back: the last two bytes of the cut sample, the byte
  // after it and the start of the next sample.
  LoadedModule loaded = LoadFile(s3m::Build(song), 600000, {63999, 64000, 64001, 64002});
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Console;
  // Flipping the top bit turns the file's unsigned samples into signed ones: 90h becomes 10h.
  auto card = [](uint8_t file_byte) { return static_cast<uint8_t>(file_byte ^ 0x80); };
  // The first sample fills addresses 0 to 64000. Address 64001 holds a zero between the two, so
  // the second begins at 64002.
  EXPECT_EQ(loaded.CardBytes, (std::vector<uint8_t>{card(longest.Data[63999]),
                                                    card(longest.Data[64000]), 0, card(0x90)}));
  EXPECT_EQ(loaded.Song.Instruments[2].CardAddress, 64002);
}

}  // namespace
