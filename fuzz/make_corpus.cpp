// Writes the seed corpora: small modules built with the S3M writer (the test
// fixtures' small song among them) and small packed pictures.
//
//   make_corpus DIR   writes DIR/module_load, DIR/module_play and DIR/picture
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/small_song_fixture.h"
#include "pictures/run_length.h"
#include "s3m_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using s3m::Command;
using s3m::Event;

// The bytes wrap at 256: i = 7 gives 259, stored as 3. The loop bounds stay 4 and 40 whatever the
// length, so a looping sample needs at least 40 bytes; the 24-byte one in Commands is made without
// a loop.
s3m::Instrument Sample(size_t length, bool loop) {
  s3m::Instrument instrument{.Loop = loop, .LoopBegin = 4, .LoopEnd = 40, .Volume = 40};
  for (size_t i = 0; i < length; ++i) instrument.Data.push_back(static_cast<uint8_t>(i * 37));
  return instrument;
}

// Every command the player knows, once, on channels 0 to 3 and one on 20.
s3m::Module Commands() {
  s3m::Module song;
  // Events number instruments from 1: the first loops, the second plays once, and the third is of
  // type 0 and carries no sample data.
  song.Instruments = {Sample(48, true), Sample(24, false), s3m::Instrument{.Type = 0}};
  const uint8_t c4 = s3m::Note(4, 0);
  auto at = [](uint8_t row, uint8_t channel, char command, uint8_t info) {
    return Event{.Row = row, .Channel = channel, .Command = Command(command), .Info = info};
  };
  // The notes on row 0 come first so that the commands on channels 0 and 1 have a voice to act on.
  // SB0 on row 9 marks a loop start and SB2 on row 10 repeats from there twice. The 'C' command
  // stands last because it leaves the pattern, so commands on later rows would not be reached.
  std::vector<Event> events = {
      {.Row = 0, .Channel = 0, .Note = c4, .Instrument = 1, .Volume = 50},
      {.Row = 0, .Channel = 1, .Note = s3m::Note(5, 7), .Instrument = 2},
      {.Row = 0, .Channel = 20, .Note = c4, .Instrument = 1},
      at(1, 0, 'D', 0x0F),
      at(2, 0, 'D', 0x2F),
      at(3, 1, 'E', 0x08),
      at(4, 1, 'F', 0xF3),
      at(5, 0, 'J', 0x47),
      at(6, 1, 'K', 0x20),
      at(7, 1, 'L', 0x02),
      at(8, 0, 'O', 0x10),
      at(9, 0, 'S', 0xB0),
      at(10, 0, 'S', 0xB2),
      at(11, 1, 'S', 0xC2),
      at(12, 2, 'S', 0xD3),
      at(13, 3, 'S', 0xE2),
      at(14, 0, 'T', 0xA0),
      at(15, 0, 'A', 0x03),
      at(16, 2, 'Z', 0x0C),
      {.Row = 17, .Channel = 3, .Note = s3m::kNoteOff},
      at(18, 0, 'C', 0x12),
  };
  song.Patterns.push_back({.Events = events});
  // The 'B' command with 0 jumps back to the first order, so the song goes round instead of
  // ending.
  song.Patterns.push_back(
      {.Events = {at(0, 0, 'B', 0x00), {.Row = 1, .Channel = 2, .Volume = 10}}});
  // The skip marker between the patterns makes the player step over an entry: pattern 1 is at
  // order index 2.
  song.Orders = {0, s3m::kOrderSkip, 1, s3m::kOrderEnd};
  return song;
}

// Twenty channels are within the 32 that the load target accepts but above the 16 that the play
// target allows, so this seed reaches the refusal with code 7.
s3m::Module TwentyChannels() {
  s3m::Module song = SmallSong();
  song.ChannelSettings = s3m::StandardChannelSettings(20);
  return song;
}

// Counts, a length word and a sample reaching past what the file holds.
s3m::Module PastTheEnd() {
  s3m::Module song = SmallSong();
  song.InstrumentCount = 120;
  song.PatternCount = 300;
  // The length word claims 65,520 bytes, far more than the small song's pattern holds.
  song.Patterns[0].LengthWord = 0xFFF0;
  return song;
}

// No order names a pattern, so a search for the next one that simply wrapped round would never
// finish. Zero speed and tempo add the lowest starting values.
s3m::Module MarkersOnly() {
  s3m::Module song = SmallSong();
  song.Orders = {s3m::kOrderSkip, s3m::kOrderSkip, s3m::kOrderEnd};
  song.InitialSpeed = 0;
  song.InitialTempo = 0;
  return song;
}

// Each pair is the top left corner of a filled box 11 pixels wide and 7 high: (150, 90) covers x
// 150 to 160 and y 90 to 96.
Bytes Picture(const std::vector<std::pair<int, int>>& boxes) {
  pictures::Bitmap bitmap;
  for (auto [x0, y0] : boxes) {
    for (int y = y0; y < y0 + 7; ++y) {
      for (int x = x0; x < x0 + 11; ++x) bitmap.Set(x, y, true);
    }
  }
  return pictures::PackPicture(bitmap);
}

void Write(const std::filesystem::path& file, const Bytes& bytes) {
  // Creating the parents for each file means DIR need not exist beforehand; folders already there
  // are no error.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "make_corpus: cannot write %s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIR\n");
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  const std::vector<std::pair<std::string, Bytes>> modules = {
      {"small_song.s3m", SmallSongBytes()},
      {"commands.s3m", s3m::Build(Commands())},
      {"twenty_channels.s3m", s3m::Build(TwentyChannels())},
      {"past_the_end.s3m", s3m::Build(PastTheEnd())},
      {"markers_only.s3m", s3m::Build(MarkersOnly())},
  };
  // Both targets take a module file as their input, so they get the same seeds.
  for (const char* target : {"module_load", "module_play"}) {
    for (const auto& [name, bytes] : modules) Write(dir / target / name, bytes);
  }
  Write(dir / "picture" / "empty", {0, 0, 0});
  Write(dir / "picture" / "runs", {5, 0, 0x83, 2, 0x80, 0x81, 0});
  Write(dir / "picture" / "boxes", Picture({{0, 0}, {150, 90}, {310, 195}}));
  // The first two bytes are the leading run, low byte first: FA00h is 64,000, already the whole
  // 320 by 200 screen, so the runs after it begin past the last pixel.
  Write(dir / "picture" / "long_lead", {0x00, 0xFA, 0xFF, 0x7F, 0xFF});
  return 0;
}
