// Builds S3M module files in code, for tests and for the song tool.
//
// A Module describes the song; Build lays it out as a file: the 96-byte header,
// the order list, the instrument and pattern parapointer tables, then every
// instrument header, every pattern and every sample's data, each starting on a
// 16-byte paragraph boundary so that its parapointer names it exactly.
//
// Every field has a sound default, so a test states only what it is about:
//
//   s3m::Module song;
//   song.ChannelSettings = s3m::StandardChannelSettings(4);
//   song.Orders = {0, 0xFF};
//   song.Instruments.push_back({.Data = {128, 200, 56}, .Volume = 48});
//   song.Patterns.push_back({.Events = {{.Row = 0, .Channel = 0,
//                                        .Note = s3m::Note(4, 0), .Instrument = 1}}});
//   std::vector<uint8_t> bytes = s3m::Build(song);
//
// Malformed files are made by overriding what Build would derive (a count, a
// parapointer, a length word, a signature, any raw header byte), by placing a
// part at a chosen file offset, or by cutting the returned bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace s3m {

// A note byte: octave in the high four bits, semitone 0..11 in the low four.
constexpr uint8_t Note(uint8_t octave, uint8_t semitone) {
  return static_cast<uint8_t>(octave << 4 | semitone);
}
constexpr uint8_t kNoteOff = 0xFE;
constexpr uint8_t kNoNote = 0xFF;

// Order-list markers.
constexpr uint8_t kOrderSkip = 0xFE;
constexpr uint8_t kOrderEnd = 0xFF;

// Command numbers: 1 is A, 26 is Z.
constexpr uint8_t Command(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

// The channel-setting byte of a channel that is not in use.
constexpr uint8_t kChannelUnused = 0xFF;

// Settings for channels 0..count-1 in use, alternating left (0..7) and right
// (8..15), the rest unused. Counts above 16 reuse the 16 settings again, so
// every channel below count still counts as in use.
std::array<uint8_t, 32> StandardChannelSettings(int count);

// One event of a pattern. Absent parts are not stored. A note without an
// instrument is stored with instrument 0 (keep the channel's), an instrument
// without a note with the note byte kNoNote.
struct Event {
  uint8_t Row = 0;      // 0..63
  uint8_t Channel = 0;  // 0..31
  std::optional<uint8_t> Note;
  std::optional<uint8_t> Instrument;
  std::optional<uint8_t> Volume;
  std::optional<uint8_t> Command;  // 1..26; see Command('A')
  uint8_t Info = 0;                // stored only with a command
};

// Packs events into rows as a pattern stores them: per row its events in the
// order given, then the row's 0 byte; `rows` rows in all.
std::vector<uint8_t> PackEvents(const std::vector<Event>& events, int rows = 64);

struct Pattern {
  std::vector<Event> Events;
  int Rows = 64;
  // The packed bytes as stored after the length word; replaces Events.
  std::optional<std::vector<uint8_t>> Packed;
  // The length word; by default 2 + the packed size.
  std::optional<uint16_t> LengthWord;
  // The file offset of the pattern (a multiple of 16, not before the end of
  // what precedes it); by default right after what precedes it.
  std::optional<uint32_t> At;
  // The value in the parapointer table; by default At / 16.
  std::optional<uint16_t> Parapointer;
};

struct Instrument {
  uint8_t Type = 1;  // 1 sampled; 0 empty slot; 2 and above other kinds
  std::string FileName;
  std::string Name;
  // Unsigned 8-bit sample values (128 is the centre line). An instrument
  // without data stores sample paragraph 0.
  std::vector<uint8_t> Data;
  bool Loop = false;
  uint32_t LoopBegin = 0;
  uint32_t LoopEnd = 0;
  uint8_t Volume = 64;
  uint32_t C2Speed = 8363;

  // Overrides of what Build derives.
  std::optional<uint32_t> Length;           // default: Data.size()
  std::optional<uint8_t> Flags;             // default: bit 0 = Loop
  std::optional<uint32_t> SampleParagraph;  // default: data offset / 16 (24 bits, 0x0D high)
  std::optional<uint32_t> HeaderAt;         // file offset of the 80-byte header
  std::optional<uint32_t> DataAt;           // file offset of the sample data
  std::optional<uint16_t> Parapointer;      // default: header offset / 16
  // Raw bytes written into the 80-byte header last: (offset 0..79, value).
  std::vector<std::pair<uint8_t, uint8_t>> RawHeader;
};

struct Module {
  std::string Title = "test";
  uint8_t InitialSpeed = 6;
  uint8_t InitialTempo = 125;
  uint8_t GlobalVolume = 64;
  uint8_t MasterVolume = 0xB0;
  std::array<uint8_t, 32> ChannelSettings = StandardChannelSettings(4);
  std::string Signature = "SCRM";  // the 4 bytes at 0x2C; shorter is padded with 0

  std::vector<uint8_t> Orders;
  std::vector<Instrument> Instruments;  // instrument 1 first
  std::vector<Pattern> Patterns;        // pattern 0 first

  // The counts the header states; by default the sizes of the lists above.
  // The tables after the header always hold the lists as given.
  std::optional<uint16_t> OrderCount;
  std::optional<uint16_t> InstrumentCount;
  std::optional<uint16_t> PatternCount;

  // Raw bytes written into the 96-byte header last: (offset 0..95, value).
  std::vector<std::pair<uint8_t, uint8_t>> RawHeader;
};

// Where Build put each part, as file offsets.
struct Layout {
  uint32_t OrderListAt = 0;
  uint32_t InstrumentPointersAt = 0;
  uint32_t PatternPointersAt = 0;
  std::vector<uint32_t> InstrumentHeaderAt;
  std::vector<uint32_t> PatternAt;
  std::vector<uint32_t> SampleDataAt;  // 0 for an instrument without data
  uint32_t End = 0;                    // the file's size
};

// The module as file bytes. A chosen offset that is not a multiple of 16, or
// that lies before the end of what precedes it, throws std::invalid_argument.
std::vector<uint8_t> Build(const Module& module, Layout* layout = nullptr);

}  // namespace s3m
