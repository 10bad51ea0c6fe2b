// Every way a run can fail while loading: the console text, byte for byte, and
// the exit code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "fixtures/picture_file_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "s3m_writer.h"

namespace {

// Boot dialogue lines 1 to 4 as the console mirror gives them (8Fh is Å).
const std::string kBootLines =
    "LOAD\"L\u00C5MER\",8,1:LOAD\r\n\r\nSEARCHING FOR L\u00C5MER\r\nLOADING\r\n";

// Cases add these two up to place the heap limit on an exact byte. 64000 + 64002 = 128002 is the
// least that loads a module needing no other heap.
constexpr uint32_t kImage = 64000;       // the first heap block of every run
constexpr uint32_t kSampleArea = 64002;  // the loader's temporary block

// Both files start out good, so a case changes only what it wants broken. An entry that is reset
// is not written, and the run finds that file missing.
struct Files {
  std::optional<std::vector<uint8_t>> Module = SmallSongBytes();
  std::optional<std::vector<uint8_t>> Pictures = PictureFileBytes();
};

struct FailureCase {
  const char* Name;
  // Gets the config and files with their defaults in place and may override either; nothing has
  // been written to disk yet.
  std::function<void(MachineConfig&, Files&)> Setup;
  // False only where the heap cannot hold the image, which fails before anything is printed.
  bool BootLines;      // lines 1 to 4 come first
  // In a runtime error the address tells the failing steps apart: 0020 for a missing picture file,
  // 0030, 0040 and 0050 for reads ending ever later in it, 0070 for sample data.
  std::string Report;  // what follows them
  // A runtime error exits with its own number (002 gives 2, 203 gives 203); the loader's own
  // messages use 2 to 7.
  int ExitCode;
};

// A count of 17 is one over the limit. It also serves cases that need a run to load completely and
// then stop on a known message.
std::vector<uint8_t> WithChannels(int count) {
  s3m::Module song = SmallSong();
  song.ChannelSettings = s3m::StandardChannelSettings(count);
  return s3m::Build(song);
}

std::vector<uint8_t> WithSignature(const char* signature) {
  s3m::Module song = SmallSong();
  song.Signature = signature;
  return s3m::Build(song);
}

// No instruments, so nothing but the patterns and the sample area needs heap.
std::vector<uint8_t> WithPatternWord(uint16_t word) {
  // The length word counts its own two bytes: a word of 1000 comes with 998 packed bytes and needs
  // 1000 bytes of heap. The word must be at least 2, or the unsigned subtraction wraps to a huge
  // size.
  s3m::Module song;
  song.Orders = {0};
  song.Patterns.push_back({.Packed = std::vector<uint8_t>(word - 2u, 0), .LengthWord = word});
  return s3m::Build(song);
}

// Leaves the sample area as the only heap request after the image.
std::vector<uint8_t> Empty() { return s3m::Build(s3m::Module{}); }

// These messages open with a line break of their own, so a blank line follows "LOADING"; the
// runtime errors have none. The comparison is exact, down to the leading space and the lower case
// of the card message.
const std::string kFileNotFound = "\r\n File not found.\r\n";
const std::string kCardNotFound = "\r\n gravis ultrasound not found.\r\n";
const std::string kInvalidFormat = "\r\n Invalid file format.\r\n";
const std::string kReadError = "\r\n Read error.\r\n";
const std::string kNoPatternMemory = "\r\n Not enough memory to load patterns.\r\n";
const std::string kNoSampleMemory = "\r\n Not enough memory to allocate temporary area.\r\n";
const std::string kTooManyChannels = "\r\n Maximum 16 channels supported.\r\n";

// Several cases carry two faults at once, and the one reported shows which check comes first: the
// card before the module, the module before the pictures, the pictures before the channel count.
// Moving a step in the loader shows up here as a different message.
const FailureCase kCases[] = {
    {"MissingModule", [](MachineConfig&, Files& f) { f.Module.reset(); }, true, kFileNotFound, 2},
    // The module would fail on its signature if it were ever opened.
    {"NoCard",
     [](MachineConfig& c, Files& f) {
       c.CardPresent = false;
       f.Module = WithSignature("scrm");
     },
     true, kCardNotFound, 2},
    {"CardOnlyAt280h",
     [](MachineConfig& c, Files& f) {
       // A card at 280h counts as no card at all, while the next case finds one at 270h.
       c.CardBase = 0x280;
       f.Module = WithSignature("scrm");
     },
     true, kCardNotFound, 2},
    {"CardAt270h",
     [](MachineConfig& c, Files& f) {
       c.CardBase = 0x270;
       // The run can reach the picture file's error only after the card has been found and the
       // module loaded, so this error proves that 270h works.
       f.Pictures.reset();
     },
     true, "Runtime error 002 at 0000:0020.\r\n", 2},
    {"LowerCaseSignature", [](MachineConfig&, Files& f) { f.Module = WithSignature("scrm"); }, true,
     kInvalidFormat, 3},
    {"ShorterThanHeader", [](MachineConfig&, Files& f) { f.Module->resize(95); }, true, kReadError,
     4},
    {"EndsInsideTables", [](MachineConfig&, Files& f) { f.Module->resize(0x60 + 1); }, true,
     kReadError, 4},
    {"InstrumentParapointerPastEnd",
     [](MachineConfig&, Files& f) {
       s3m::Module song = SmallSong();
       // Parapointers count 16-byte paragraphs, so FFFFh points at offset 1,048,560, far beyond
       // the small song.
       song.Instruments[0].Parapointer = 0xFFFF;
       f.Module = s3m::Build(song);
     },
     true, kReadError, 4},
    {"PatternParapointerPastEnd",
     [](MachineConfig&, Files& f) {
       s3m::Module song = SmallSong();
       // 8000h paragraphs is offset 524,288, again beyond the end of the file.
       song.Patterns[0].Parapointer = 0x8000;
       f.Module = s3m::Build(song);
     },
     true, kReadError, 4},
    {"PatternLargerThanHeap",
     [](MachineConfig& c, Files& f) {
       c.HeapBytes = kImage + 1000;
       // One byte more than the 1000 left after the image.
       f.Module = WithPatternWord(1001);
     },
     true, kNoPatternMemory, 5},
    // The pattern fits exactly, so loading goes on to the sample area.
    {"PatternFillsHeapExactly",
     [](MachineConfig& c, Files& f) {
       c.HeapBytes = kImage + 1000;
       f.Module = WithPatternWord(1000);
     },
     true, kNoSampleMemory, 6},
    {"HeapShortOfSampleArea",
     [](MachineConfig& c, Files& f) {
       // 128001 bytes, one short of what the image and the sample area take together.
       c.HeapBytes = kImage + kSampleArea - 1;
       f.Module = Empty();
     },
     true, kNoSampleMemory, 6},
    // Exactly enough: loading completes and the next step fails instead.
    {"HeapExactlySampleArea",
     [](MachineConfig& c, Files& f) {
       c.HeapBytes = kImage + kSampleArea;
       f.Module = Empty();
       f.Pictures.reset();
     },
     true, "Runtime error 002 at 0000:0020.\r\n", 2},
    {"SampleDataPastEnd",
     [](MachineConfig&, Files& f) {
       s3m::Module song = SmallSong();
       // Only the length in the instrument header grows; the data stays as it was, so the read
       // runs into the end of the file.
       song.Instruments[0].Length = 410;
       f.Module = s3m::Build(song);
     },
     true, "Runtime error 100 at 0000:0070.\r\n", 100},
    {"SeventeenChannels", [](MachineConfig&, Files& f) { f.Module = WithChannels(17); }, true,
     kTooManyChannels, 7},
    // The picture file is read before the channels are checked.
    {"SeventeenChannelsNoPictures",
     [](MachineConfig&, Files& f) {
       f.Module = WithChannels(17);
       f.Pictures.reset();
     },
     true, "Runtime error 002 at 0000:0020.\r\n", 2},
    {"MissingPictureFile", [](MachineConfig&, Files& f) { f.Pictures.reset(); }, true,
     "Runtime error 002 at 0000:0020.\r\n", 2},
    {"PictureFileOneByteShort",
     [](MachineConfig&, Files& f) { f.Pictures = PictureFileBytes(kPictureFileBytes - 1); }, true,
     "Runtime error 100 at 0000:0050.\r\n", 100},
    {"PictureFileShorterThanFirstBlock",
     [](MachineConfig&, Files& f) { f.Pictures = PictureFileBytes(100); }, true,
     "Runtime error 100 at 0000:0030.\r\n", 100},
    {"PictureFileInsidePalette",
     [](MachineConfig&, Files& f) { f.Pictures = PictureFileBytes(kPictureBlockSize + 700); }, true,
     "Runtime error 100 at 0000:0040.\r\n", 100},
    // Exact and longer picture files load: the 17 channels then stop the run.
    {"PictureFileExactSize", [](MachineConfig&, Files& f) { f.Module = WithChannels(17); }, true,
     kTooManyChannels, 7},
    {"PictureFileLonger",
     [](MachineConfig&, Files& f) {
       f.Module = WithChannels(17);
       f.Pictures = PictureFileBytes(kPictureFileBytes + 5000);
     },
     true, kTooManyChannels, 7},
    {"HeapBelowImage", [](MachineConfig& c, Files&) { c.HeapBytes = kImage - 1; }, false,
     "Runtime error 203 at 0000:0010.\r\n", 203},
    {"HeapExactlyImage",
     [](MachineConfig& c, Files& f) {
       // The image takes the whole heap and still lets the boot lines appear. With no patterns to
       // load, the first request to fail is the sample area.
       c.HeapBytes = kImage;
       f.Module = Empty();
     },
     true, kNoSampleMemory, 6},
};

class FailureRun : public testing::TestWithParam<FailureCase> {};

// Each case gets its own folder, so no file from one run can reach another.
TEST_P(FailureRun, ReportsAndExits) {
  const FailureCase& failure = GetParam();
  TempDirectory folder;
  MachineConfig config;
  config.Directory = folder.Path();
  // A limit in machine time, for a run that gets past loading when it should have failed.
  config.StopAt = 60 * kSecond;
  Files files;
  // Must come after the defaults, so that a case can override them, and before the files are
  // written.
  failure.Setup(config, files);
  if (files.Module) folder.Write("speed-up.s3m", *files.Module);
  if (files.Pictures) folder.Write("quarrytn.dat", *files.Pictures);

  RunOutcome outcome = RunSystem(config);

  EXPECT_EQ(outcome.Console, (failure.BootLines ? kBootLines : "") + failure.Report);
  EXPECT_EQ(outcome.ExitCode, failure.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(AllFailures, FailureRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           // GoogleTest makes this the test's suffix, so names must be unique and
                           // hold no spaces or punctuation.
                           return std::string(info.param.Name);
                         });

}  // namespace
