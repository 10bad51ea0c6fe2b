// The recorder's output bytes, pinned: the default show and two small shows
// written to WAV, PNG frames and a port trace, each file's checksum compared
// with the value recorded here. Work on speed must leave every one of them as
// it is; a change that moves one changes what the program produces.
//
// To regenerate after an intended change of output, run
//   ctest --preset release -R OutputChecksums --output-on-failure
// and copy the rows the failure prints into kExpected.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "hosts/record/record_fixture.h"
#include "s3m_writer.h"

namespace {

namespace fs = std::filesystem;

// A file's size and CRC-32 (zlib's); a folder's as the files in name order,
// each name followed by its bytes.
struct Digest {
  uint64_t Bytes = 0;
  uint32_t Crc = 0;
  bool operator==(const Digest&) const = default;
};

void Add(Digest& digest, const void* data, size_t size) {
  digest.Crc = static_cast<uint32_t>(
      crc32_z(digest.Crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
  digest.Bytes += size;
}

void AddFile(Digest& digest, const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount()) {
    Add(digest, buffer.data(), static_cast<size_t>(file.gcount()));
  }
}

Digest FileDigest(const fs::path& path) {
  Digest digest;
  AddFile(digest, path);
  return digest;
}

struct FolderDigest {
  size_t Files = 0;
  Digest Contents;
  bool operator==(const FolderDigest&) const = default;
};

FolderDigest DigestOfFolder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  FolderDigest digest{files.size(), {}};
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    Add(digest.Contents, name.data(), name.size());
    AddFile(digest.Contents, file);
  }
  return digest;
}

struct ShowChecksums {
  const char* Name;
  Digest Wav;
  FolderDigest Frames;
  Digest Trace;
  std::string Console;  // standard output, as a check that the run was the one meant
  bool operator==(const ShowChecksums&) const = default;
};

std::string Row(const ShowChecksums& c) {
  char row[256];
  std::snprintf(row, sizeof row,
                "{\"%s\", {%" PRIu64 ", 0x%08" PRIx32 "}, {%zu, {%" PRIu64 ", 0x%08" PRIx32
                "}}, {%" PRIu64 ", 0x%08" PRIx32 "}},",
                c.Name, c.Wav.Bytes, c.Wav.Crc, c.Frames.Files, c.Frames.Contents.Bytes,
                c.Frames.Contents.Crc, c.Trace.Bytes, c.Trace.Crc);
  return row;
}

// Sixteen channels on sixteen voices (the card mixes seventeen, at 36,318
// frames a second, as the system programs it): looped and one-shot samples
// side by side, notes that end, are cut and are retriggered, volume slides,
// and pitch slides up to where a step passes a short loop.
s3m::Module SixteenVoices() {
  s3m::Module song;
  song.ChannelSettings = s3m::StandardChannelSettings(16);
  song.InitialTempo = 150;
  song.Orders = {0, 1, s3m::kOrderEnd};
  s3m::Instrument looped{.Name = "looped", .Loop = true, .LoopBegin = 64, .LoopEnd = 700};
  for (int i = 0; i < 700; ++i)
    looped.Data.push_back(static_cast<uint8_t>(128 + (i * 37) % 97 - 48));
  s3m::Instrument once{.Name = "once", .Volume = 50, .C2Speed = 22050};
  for (int i = 0; i < 300; ++i) once.Data.push_back(static_cast<uint8_t>(i * 13 + 7));
  s3m::Instrument short_loop{
      .Name = "short", .Loop = true, .LoopBegin = 10, .LoopEnd = 13, .Volume = 40};
  for (int i = 0; i < 13; ++i) short_loop.Data.push_back(static_cast<uint8_t>(60 + i * 11));
  song.Instruments = {looped, once, short_loop};

  std::vector<s3m::Event> first, second;
  for (uint8_t ch = 0; ch < 16; ++ch) {
    first.push_back({.Row = 0,
                     .Channel = ch,
                     .Note = s3m::Note(static_cast<uint8_t>(3 + ch % 4), ch % 12),
                     .Instrument = static_cast<uint8_t>(1 + ch % 3),
                     .Volume = static_cast<uint8_t>(20 + ch * 2)});
  }
  first.push_back({.Row = 4, .Channel = 0, .Command = s3m::Command('D'), .Info = 0x04});
  first.push_back({.Row = 4, .Channel = 1, .Command = s3m::Command('D'), .Info = 0x30});
  first.push_back({.Row = 6, .Channel = 2, .Command = s3m::Command('F'), .Info = 0x20});
  first.push_back({.Row = 6, .Channel = 5, .Command = s3m::Command('E'), .Info = 0x10});
  first.push_back({.Row = 8, .Channel = 3, .Command = s3m::Command('S'), .Info = 0xC3});
  first.push_back({.Row = 10, .Channel = 4, .Note = s3m::kNoteOff});
  first.push_back({.Row = 12, .Channel = 7, .Volume = 0});
  first.push_back({.Row = 16, .Channel = 8, .Note = s3m::Note(7, 0), .Instrument = 3});
  first.push_back({.Row = 17, .Channel = 8, .Command = s3m::Command('F'), .Info = 0xF8});
  first.push_back({.Row = 20, .Channel = 9, .Command = s3m::Command('J'), .Info = 0x47});
  for (uint8_t ch = 0; ch < 16; ch += 3) {
    second.push_back({.Row = 2, .Channel = ch, .Note = s3m::Note(5, 7), .Instrument = 2});
  }
  second.push_back({.Row = 5, .Channel = 6, .Command = s3m::Command('D'), .Info = 0xF2});
  second.push_back({.Row = 9,
                    .Channel = 10,
                    .Note = s3m::Note(2, 3),
                    .Instrument = 1,
                    .Command = s3m::Command('O'),
                    .Info = 0x02});
  second.push_back({.Row = 32, .Channel = 0, .Command = s3m::Command('T'), .Info = 0xE0});
  song.Patterns = {{.Events = first, .Rows = 32}, {.Events = second, .Rows = 64}};
  return song;
}

// Fourteen voices for eight channels: a volume ramp on every row, a fine
// slide and one at full speed, a note delayed and cut, a sample offset past
// the end, a pattern delay, and orders that jump back so the song loops.
s3m::Module RampsAndLoops() {
  s3m::Module song;
  song.ChannelSettings = s3m::StandardChannelSettings(8);
  song.InitialSpeed = 3;
  song.Orders = {0, 1, 0, s3m::kOrderEnd};
  s3m::Instrument pad{.Name = "pad", .Loop = true, .LoopBegin = 0, .LoopEnd = 256, .Volume = 60};
  for (int i = 0; i < 256; ++i)
    pad.Data.push_back(static_cast<uint8_t>(i < 128 ? i * 2 : 511 - i * 2));
  s3m::Instrument hit{.Name = "hit", .Volume = 64, .C2Speed = 11025};
  for (int i = 0; i < 90; ++i) hit.Data.push_back(static_cast<uint8_t>(255 - i * 3));
  song.Instruments = {pad, hit};

  std::vector<s3m::Event> swell, hits;
  for (uint8_t ch = 0; ch < 8; ++ch) {
    swell.push_back({.Row = 0,
                     .Channel = ch,
                     .Note = s3m::Note(4, static_cast<uint8_t>(ch + 2)),
                     .Instrument = 1,
                     .Volume = 8});
  }
  for (uint8_t row = 1; row < 32; ++row) {
    swell.push_back({.Row = row,
                     .Channel = static_cast<uint8_t>(row % 8),
                     .Command = s3m::Command('D'),
                     .Info = row < 16 ? uint8_t{0x20} : uint8_t{0x03}});
  }
  swell.push_back({.Row = 3, .Channel = 1, .Command = s3m::Command('D'), .Info = 0xF1});
  swell.push_back({.Row = 5, .Channel = 2, .Command = s3m::Command('D'), .Info = 0x0F});
  swell.push_back({.Row = 12, .Channel = 3, .Command = s3m::Command('S'), .Info = 0xE2});
  for (uint8_t row = 0; row < 32; row += 2) {
    hits.push_back({.Row = row,
                    .Channel = static_cast<uint8_t>(row % 4 + 4),
                    .Note = s3m::Note(5, 0),
                    .Instrument = 2});
  }
  hits.push_back({.Row = 7,
                  .Channel = 0,
                  .Note = s3m::Note(6, 0),
                  .Instrument = 2,
                  .Command = s3m::Command('S'),
                  .Info = 0xD2});
  hits.push_back({.Row = 9, .Channel = 0, .Command = s3m::Command('S'), .Info = 0xC1});
  hits.push_back({.Row = 11,
                  .Channel = 1,
                  .Note = s3m::Note(4, 0),
                  .Instrument = 1,
                  .Command = s3m::Command('O'),
                  .Info = 0x09});
  hits.push_back({.Row = 13, .Channel = 2, .Command = s3m::Command('K'), .Info = 0x08});
  hits.push_back({.Row = 31, .Channel = 3, .Command = s3m::Command('B'), .Info = 0x00});
  song.Patterns = {{.Events = swell, .Rows = 32}, {.Events = hits, .Rows = 32}};
  return song;
}

// Runs the recorder in `folder` with every file output and returns the
// checksums of what it wrote.
ShowChecksums Record(const char* name, const fs::path& folder,
                     std::vector<std::string> extra_args) {
  WorkingFolder here(folder);
  std::vector<std::string> args = {"--wav",  "out.wav", "--frames",
                                   "frames", "--trace", "trace.txt"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  RecorderRun run = RunRecorder(args, Program{ZeroSystemGlobals, Main});
  EXPECT_EQ(run.Status, 0) << name << ": " << run.Err;
  ShowChecksums sums{name, FileDigest("out.wav"), DigestOfFolder("frames"), FileDigest("trace.txt"),
                     run.Out};
  fs::remove_all("frames");
  fs::remove("trace.txt");
  fs::remove("out.wav");
  return sums;
}

// The same with the WAV alone: a run that asks for no frames or trace takes
// other paths through the machine (nothing drawn, nothing traced).
Digest RecordWavAlone(const fs::path& folder, std::vector<std::string> extra_args) {
  WorkingFolder here(folder);
  std::vector<std::string> args = {"--wav", "alone.wav"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  RecorderRun run = RunRecorder(args, Program{ZeroSystemGlobals, Main});
  EXPECT_EQ(run.Status, 0) << run.Err;
  Digest wav = FileDigest("alone.wav");
  fs::remove("alone.wav");
  return wav;
}

ShowChecksums RecordSmallShow(const char* name, const s3m::Module& song, const char* key_at,
                              Digest* wav_alone = nullptr) {
  TempDirectory folder;
  folder.Write("speed-up.s3m", s3m::Build(song));
  folder.Write("quarrytn.dat", PictureFileBytes());
  if (wav_alone != nullptr) *wav_alone = RecordWavAlone(folder.Path(), {"--key-at", key_at});
  return Record(name, folder.Path(), {"--key-at", key_at});
}

// The default show as the build makes it, in a folder of its own: nothing is
// written beside the built programs, and a user's own files in the show
// folder are not what is pinned here.
ShowChecksums RecordDefaultShow() {
  TempDirectory folder;
  fs::copy_file(QUARRYTONE_DEFAULT_MODULE, folder.Path() / "speed-up.s3m");
  fs::copy_file(QUARRYTONE_DEFAULT_PICTURES, folder.Path() / "quarrytn.dat");
  return Record("default show", folder.Path(), {});
}

constexpr const char* kCredits = "Quarrytone a Brindlemoor Production 1995.\n";

struct Expected {
  const char* Name;
  Digest Wav;
  FolderDigest Frames;
  Digest Trace;
};

const Expected kExpected[] = {
    {"default show",
     {38655172, 0x9ce8d1ad},
     {2699, {17885745, 0x8d256034}},
     {207616320, 0x2ca3d2bf}},
    {"sixteen voices", {2189284, 0xb738ad4e}, {17, {18415, 0x2f905a03}}, {1099298, 0x6706995e}},
    {"ramps and loops", {2312732, 0xa4c98d3c}, {13, {14107, 0x27c75eae}}, {390770, 0x7a62f344}},
};

std::string Changed(const ShowChecksums& actual, const Expected& expected) {
  std::string changed;
  auto add = [&](bool same, const char* what) {
    if (same) return;
    if (!changed.empty()) changed += ", ";
    changed += what;
  };
  add(actual.Wav == expected.Wav, "the WAV");
  add(actual.Frames == expected.Frames, "the frames");
  add(actual.Trace == expected.Trace, "the trace");
  return changed;
}

void Check(const ShowChecksums& actual) {
  EXPECT_NE(actual.Console.find(kCredits), std::string::npos)
      << actual.Name << ": " << actual.Console;
  const Expected* expected =
      std::find_if(std::begin(kExpected), std::end(kExpected),
                   [&](const Expected& e) { return std::string(e.Name) == actual.Name; });
  ASSERT_NE(expected, std::end(kExpected));
  EXPECT_TRUE(actual.Wav == expected->Wav && actual.Frames == expected->Frames &&
              actual.Trace == expected->Trace)
      << actual.Name << ": the recorder's output changed (" << Changed(actual, *expected)
      << "); now: " << Row(actual);
}

TEST(OutputChecksums, DefaultShow) { Check(RecordDefaultShow()); }

TEST(OutputChecksums, SixteenVoices) {
  Digest wav_alone;
  const ShowChecksums sums = RecordSmallShow("sixteen voices", SixteenVoices(), "5", &wav_alone);
  Check(sums);
  EXPECT_TRUE(wav_alone == sums.Wav) << "the WAV of a run without frames and trace differs";
}

TEST(OutputChecksums, RampsAndLoops) {
  Check(RecordSmallShow("ramps and loops", RampsAndLoops(), "4"));
}

}  // namespace
