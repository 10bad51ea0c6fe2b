// The S3M writer: the fixtures every module test is built from.
#include "s3m_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds small songs in memory and compares the packed events and file bytes with values worked
// out by hand. The whole-file tests fill in a module, pass it to Build, and read the file back at
// the offsets Build reports in the Layout, using two little-endian readers. First come the
// ordinary packing and placement, then explicit overrides that reach the file even where they
// contradict the real data, and last the placements that Build rejects by throwing.
uint16_t Word(const std::vector<uint8_t>& bytes, uint32_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Joins two words, low one first. There is no bounds check, so all four bytes from the offset must
// lie inside the vector.
uint32_t Long(const std::vector<uint8_t>& bytes, uint32_t at) {
  return Word(bytes, at) | static_cast<uint32_t>(Word(bytes, at + 2)) << 16;
}

TEST(S3mWriter, PacksEventsWithOnlyThePartsGiven) {
  std::vector<s3m::Event> events = {
      {.Row = 0, .Channel = 3, .Note = s3m::Note(4, 2), .Instrument = 7},
      {.Row = 0, .Channel = 1, .Volume = 40},
      {.Row = 1, .Channel = 31, .Command = s3m::Command('T'), .Info = 0x90},
      {.Row = 1, .Channel = 2, .Note = s3m::kNoteOff},
      {.Row = 2, .Channel = 0, .Instrument = 5, .Volume = 0, .Command = 1, .Info = 3},
  };
  // Each first byte is the channel plus 20h for note and instrument, 40h for volume, 80h for
  // command and info: channel 31 with a command gives 9Fh. A zero byte ends each row. Half a pair
  // is filled in, so the note-off gets instrument 0 and the lone instrument 5 gets note FFh.
  std::vector<uint8_t> expected = {
      0x23, 0x42, 7,    0x41, 40,   0,     // row 0
      0x9F, 20,   0x90, 0x22, 0xFE, 0, 0,  // row 1
      0xE0, 0xFF, 5,    0,    1,    3, 0,  // row 2
      0,                                   // row 3
  };
  EXPECT_EQ(s3m::PackEvents(events, 4), expected);
  // Without a row count, 64 rows are packed, each a single end byte.
  EXPECT_EQ(s3m::PackEvents({}).size(), 64u);
}

TEST(S3mWriter, LaysOutHeaderTablesAndParagraphAlignedParts) {
  s3m::Module song;
  song.InitialSpeed = 3;
  song.InitialTempo = 150;
  song.Orders = {0, 1, 0xFF};
  song.Instruments.push_back({.Data = {1, 2, 3},
                              .Loop = true,
                              .LoopBegin = 1,
                              .LoopEnd = 3,
                              .Volume = 33,
                              .C2Speed = 16726});
  song.Instruments.push_back({.Type = 0});
  song.Patterns.push_back({});
  song.Patterns.push_back({.Packed = std::vector<uint8_t>{0x20, 0x40, 1, 0}});
  s3m::Layout at;
  std::vector<uint8_t> file = s3m::Build(song, &at);

  EXPECT_EQ(std::string(file.begin() + 0x2C, file.begin() + 0x30), "SCRM");
  EXPECT_EQ(Word(file, 0x20), 3);
  EXPECT_EQ(Word(file, 0x22), 2);
  EXPECT_EQ(Word(file, 0x24), 2);
  EXPECT_EQ(file[0x31], 3);
  EXPECT_EQ(file[0x32], 150);
  EXPECT_EQ(at.OrderListAt, 0x60u);
  // Three orders follow the 60h-byte header, giving 63h; two 2-byte instrument pointers then put
  // the pattern pointers at 67h.
  EXPECT_EQ(at.InstrumentPointersAt, 0x63u);
  EXPECT_EQ(at.PatternPointersAt, 0x67u);
  EXPECT_EQ(file[0x62], 0xFF);

  for (int i = 0; i < 2; ++i) {
    // Pointers count 16-byte paragraphs, so only an aligned offset survives the division and the
    // multiplication back.
    EXPECT_EQ(at.InstrumentHeaderAt[i] % 16, 0u);
    EXPECT_EQ(Word(file, at.InstrumentPointersAt + 2 * i) * 16u, at.InstrumentHeaderAt[i]);
    EXPECT_EQ(Word(file, at.PatternPointersAt + 2 * i) * 16u, at.PatternAt[i]);
  }
  uint32_t first = at.InstrumentHeaderAt[0];
  EXPECT_EQ(file[first], 1);
  EXPECT_EQ(Word(file, first + 0x0E) * 16u, at.SampleDataAt[0]);
  EXPECT_EQ(Long(file, first + 0x10), 3u);
  EXPECT_EQ(Long(file, first + 0x14), 1u);
  EXPECT_EQ(Long(file, first + 0x18), 3u);
  EXPECT_EQ(file[first + 0x1C], 33);
  EXPECT_EQ(file[first + 0x1F], 1);
  EXPECT_EQ(Long(file, first + 0x20), 16726u);
  EXPECT_EQ(file[at.SampleDataAt[0] + 2], 3);
  // An instrument of type 0 without data gets no sample block, so both its offset and its stored
  // paragraph are 0.
  EXPECT_EQ(at.SampleDataAt[1], 0u);
  EXPECT_EQ(Word(file, at.InstrumentHeaderAt[1] + 0x0E), 0);

  EXPECT_EQ(Word(file, at.PatternAt[0]), 66);  // 64 empty rows and the word itself
  // The four packed bytes plus the two of the length word.
  EXPECT_EQ(Word(file, at.PatternAt[1]), 6);
  EXPECT_EQ(file[at.PatternAt[1] + 2], 0x20);
  EXPECT_EQ(at.End, file.size());
}

TEST(S3mWriter, OverridesReachTheFile) {
  s3m::Module song;
  song.Signature = "scrm";
  song.OrderCount = 300;
  song.RawHeader = {{0x40, 0x80}};
  song.Instruments.push_back({.Data = {9},
                              .Length = 70000,
                              .Flags = 0x05,
                              .SampleParagraph = 0x12345,
                              .HeaderAt = 65536,
                              .Parapointer = 0xFFFF,
                              .RawHeader = {{0x4C, 'X'}}});
  song.Patterns.push_back({.LengthWord = 1, .Parapointer = 7});
  s3m::Layout at;
  std::vector<uint8_t> file = s3m::Build(song, &at);

  EXPECT_EQ(std::string(file.begin() + 0x2C, file.begin() + 0x30), "scrm");
  EXPECT_EQ(Word(file, 0x20), 300);
  EXPECT_EQ(file[0x40], 0x80);
  EXPECT_EQ(at.InstrumentHeaderAt[0], 65536u);
  EXPECT_EQ(Word(file, at.InstrumentPointersAt), 0xFFFF);
  // The sample paragraph is split: 12345h leaves its high byte 01h here and its low word 2345h in
  // the next two bytes.
  EXPECT_EQ(file[65536 + 0x0D], 0x01);
  EXPECT_EQ(Word(file, 65536 + 0x0E), 0x2345);
  EXPECT_EQ(Long(file, 65536 + 0x10), 70000u);
  EXPECT_EQ(file[65536 + 0x1F], 0x05);
  EXPECT_EQ(file[65536 + 0x4C], 'X');
  // A pattern without a position of its own lands after the instrument header placed at 65536,
  // although its stored pointer says 7.
  EXPECT_GT(at.PatternAt[0], 65536u);
  EXPECT_EQ(Word(file, at.PatternPointersAt), 7);
  EXPECT_EQ(Word(file, at.PatternAt[0]), 1);
}

TEST(S3mWriter, RefusesMisplacedParts) {
  s3m::Module unaligned;
  unaligned.Patterns.push_back({.At = 1001});
  EXPECT_THROW(s3m::Build(unaligned), std::invalid_argument);
  s3m::Module overlapping;
  // 40h is a multiple of 16, so only the overlap with the 60h-byte header can cause this throw.
  overlapping.Patterns.push_back({.At = 0x40});
  EXPECT_THROW(s3m::Build(overlapping), std::invalid_argument);
}

}  // namespace
