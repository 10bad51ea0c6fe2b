// Moving samples into card memory: layout, conversion, the byte behind a
// sample and behind a loop.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "machine/gf1/gf1.h"
#include "module/song_data.h"

namespace card_test {
namespace {

// The defaults describe an empty type 1 sample without a loop, so a case names only what differs.
struct Sample {
  uint8_t type = 1;
  int32_t length = 0;
  int32_t loop_begin = 0, loop_end = 0;
  uint8_t flags = 0;
};

// File bytes that all differ: 3, 10, 17, ...
uint8_t FileByte(int32_t i) { return static_cast<uint8_t>(3 + 7 * i); }

struct Uploaded {
  std::vector<int32_t> card_addresses;  // per instrument, 1 on
  uint32_t cursor = 0;
  std::vector<uint8_t> memory;  // card bytes 0.. up to `peek`
  size_t pokes = 0;
};

// Uploads `samples` as instruments 1, 2, ... from a fresh cursor, each from
// the same file bytes, then reads back `peek` card bytes.
Uploaded Upload(const std::vector<Sample>& samples, uint32_t peek, uint32_t cursor = 0) {
  Uploaded result;
  RecordingHooks hooks;
  RunCode(
      MachineConfig{},
      [&] {
        ReadyCard();
        HeapAllocate(kSampleBufferSize, &SampleBuffer);
        UploadCursor = cursor;
        // Instrument numbers start at 1, so sample n goes to record n + 1 and record 0 is left
        // alone.
        for (size_t n = 0; n < samples.size(); ++n) {
          const Sample& s = samples[n];
          // The whole buffer is filled again for each sample, so every upload starts from the same
          // bytes whatever the last one left there.
          for (int32_t i = 0; i < static_cast<int32_t>(kSampleBufferSize); ++i)
            BlockWrite(SampleBuffer, static_cast<uint32_t>(i), FileByte(i));
          InstrumentRecord& record = SongData.Instruments[n + 1];
          record.Type = s.type;
          record.Length = s.length;
          record.LoopBegin = s.loop_begin;
          record.LoopEnd = s.loop_end;
          record.Flags = s.flags;
          // -1 stands for no card address; a record still holding it afterwards was given no
          // memory.
          record.CardAddress = -1;
          UploadSample(static_cast<uint8_t>(n + 1));
          result.card_addresses.push_back(record.CardAddress);
        }
        result.cursor = UploadCursor;
        for (uint32_t a = 0; a < peek; ++a) result.memory.push_back(RunningCard().MemoryByte(a));
      },
      &hooks);
  // A poke is a write to 347h, the data port at 240h + 107h. The search matches only at the start
  // of a line, and each match adds 1.
  for (const std::string& line : hooks.TraceLines()) result.pokes += line.rfind("out 347 ", 0) == 0;
  return result;
}

// What the card should hold for file byte i: 03h at index 0 becomes 83h. The file bytes repeat
// only after 256 indices, more than the longest sample here, so a byte from the wrong place shows
// up.
uint8_t Converted(int32_t i) { return FileByte(i) ^ 0x80; }

TEST(UploadSample, LaysSamplesOutBackToBackWithOneByteBehindEach) {
  const Uploaded u = Upload({{.length = 100}, {.length = 50}}, 160);
  // The first sample takes 100 bytes and one more, so the second starts at 101; 101 + 50 + 1 puts
  // the cursor at 152.
  EXPECT_EQ(u.card_addresses, (std::vector<int32_t>{0, 101}));
  EXPECT_EQ(u.cursor, 152u);
  EXPECT_EQ(u.pokes, 152u);
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(u.memory[i], Converted(i)) << i;
  EXPECT_EQ(u.memory[100], 0x00) << "silence behind the first sample";
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(u.memory[101 + i], Converted(i)) << i;
  EXPECT_EQ(u.memory[151], 0x00);
}

TEST(UploadSample, TheByteBehindALoopRepeatsItsFirstByte) {
  struct Case {
    const char* name;
    Sample sample;
    std::vector<std::pair<uint32_t, uint8_t>> bytes;  // card address, value
  };
  // The loop end is exclusive. With a loop from 5 to 20, address 20 gets the loop's first byte in
  // place of the sample's own, and 21 carries on with the sample. When the loop ends at the
  // sample's end, the repeated byte takes the place of the closing silence.
  const Case cases[] = {
      {"loop to the end",
       {.length = 40, .loop_begin = 10, .loop_end = 40, .flags = 1},
       {{39, Converted(39)}, {40, Converted(10)}}},
      {"loop inside the sample",
       {.length = 40, .loop_begin = 5, .loop_end = 20, .flags = 1},
       {{19, Converted(19)}, {20, Converted(5)}, {21, Converted(21)}, {40, 0x00}}},
      {"loop bit clear",
       {.length = 40, .loop_begin = 5, .loop_end = 20, .flags = 0},
       {{20, Converted(20)}, {40, 0x00}}},
      {"length 0", {.length = 0}, {{0, 0x00}, {1, 0x00}}},
  };
  for (const Case& c : cases) {
    const Uploaded u = Upload({c.sample}, 64);
    for (const auto& [address, value] : c.bytes) {
      EXPECT_EQ(u.memory[address], value) << c.name << " at " << address;
    }
    // A loop adds no byte of its own, and length 0 still takes one.
    EXPECT_EQ(u.cursor, static_cast<uint32_t>(c.sample.length) + 1) << c.name;
  }
}

TEST(UploadSample, OtherTypesTakeNoCardMemory) {
  const Uploaded u = Upload(
      {{.length = 10}, {.type = 0, .length = 30}, {.type = 2, .length = 30}, {.length = 5}}, 32);
  // Types 0 and 2 keep -1 and do not move the cursor, so the fourth sample follows the first at 10
  // + 1 = 11 and ends the cursor at 11 + 5 + 1 = 17.
  EXPECT_EQ(u.card_addresses, (std::vector<int32_t>{0, -1, -1, 11}));
  EXPECT_EQ(u.cursor, 17u);
  EXPECT_EQ(u.pokes, 17u);
  EXPECT_EQ(u.memory[11], Converted(0));
}

TEST(UploadSample, FlipsTheTopBitOfEveryByte) {
  struct Case {
    uint8_t file, card;
  };
  // 00h and 80h trade places, as do 7Fh and FFh, so the low seven bits must come through
  // unchanged.
  for (const Case c : {Case{0x00, 0x80}, Case{0x80, 0x00}, Case{0xFF, 0x7F}, Case{0x7F, 0xFF}}) {
    uint8_t card = 0;
    RunCode(MachineConfig{}, [&] {
      ReadyCard();
      HeapAllocate(kSampleBufferSize, &SampleBuffer);
      BlockWrite(SampleBuffer, 0, c.file);
      SongData.Instruments[1] = InstrumentRecord{.Type = 1, .Length = 1};
      UploadSample(1);
      card = RunningCard().MemoryByte(0);
    });
    EXPECT_EQ(card, c.card) << std::hex << int(c.file);
  }
}

TEST(UploadSample, BytesPastTheCardsAddressSpaceAreDroppedNotWrapped) {
  // A sample starting 2 bytes below 1 MiB: its first two bytes land, the rest
  // would overwrite address 0 onward and is dropped.
  const Uploaded u = Upload({{.length = 10}}, 4, 0xFFFFE);
  EXPECT_EQ(u.card_addresses, (std::vector<int32_t>{0xFFFFE}));
  // The cursor moves by the full length and one more, to 100009h, although only FFFFEh and FFFFFh
  // were written.
  EXPECT_EQ(u.cursor, 0xFFFFEu + 11);
  EXPECT_EQ(u.pokes, 2u);
  EXPECT_EQ(u.memory[0], 0x00);
}

}  // namespace
}  // namespace card_test
