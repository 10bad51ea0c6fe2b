// Module files that lie about themselves: every one ends in a complete song or
// in the reader's report, never in a read outside the file's tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/module_load_fixture.h"
#include "fixtures/small_song_fixture.h"
#include "s3m_writer.h"

namespace {

constexpr int kLoaded = 0;
constexpr int kReadError = 4;
constexpr int kShortSampleRead = 100;
const std::string kReadErrorReport = "\r\n Read error.\r\n";
const std::string kShortSampleReport = "Runtime error 100 at 0000:0070.\r\n";

struct MalformedModule {
  const char* Name;
  std::function<std::vector<uint8_t>()> File;
  int ExitCode;
  std::string Report;  // the console's last line, for a failure
};

std::vector<uint8_t> Small(const std::function<void(s3m::Module&)>& change) {
  s3m::Module song = SmallSong();
  change(song);
  return s3m::Build(song);
}

// A header stating huge counts, with nothing behind it but the small song's
// tables: the skipped entries are passed by offset, so the pattern table is
// looked for far past the file's end.
std::vector<uint8_t> HugeCounts() {
  return Small([](s3m::Module& song) {
    song.OrderCount = 0xFFFF;
    song.InstrumentCount = 0xFFFF;
  });
}

const MalformedModule kModules[] = {
    {"PatternLengthWordPastTheEnd",
     [] { return Small([](s3m::Module& song) { song.Patterns[0].LengthWord = 0x4000; }); },
     kReadError, kReadErrorReport},
    {"CountsFarBeyondTheTables", HugeCounts, kReadError, kReadErrorReport},
    // The sample read happens whatever the type, so a missing sample fails
    // even for an instrument that is never played.
    {"OtherTypeWithSamplePastTheEnd",
     [] {
       return Small([](s3m::Module& song) {
         song.Instruments[0].Type = 2;
         song.Instruments[0].SampleParagraph = 0xFFFF;
       });
     },
     kShortSampleRead, kShortSampleReport},
    // A zero-byte read at a position past the end cannot fail.
    {"EmptySlotPointingPastTheEnd",
     [] {
       return Small([](s3m::Module& song) {
         song.Instruments.push_back({.Type = 0, .Length = 0, .SampleParagraph = 0xFFFF});
       });
     },
     kLoaded, ""},
    // Parapointer 0: the module's own header read as an instrument ("test"
    // gives type 't', not sampled) and as a pattern (length word "te").
    {"PartsOverlappingTheHeader",
     [] {
       return Small([](s3m::Module& song) {
         song.Instruments.push_back({.Parapointer = 0});
         song.Patterns.push_back({.Parapointer = 0});
       });
     },
     kReadError, kReadErrorReport},
    {"InstrumentHeaderCutByTheFileEnd",
     [] {
       s3m::Layout at;
       std::vector<uint8_t> file = s3m::Build(SmallSong(), &at);
       file.resize(at.InstrumentHeaderAt[0] + 79);
       return file;
     },
     kReadError, kReadErrorReport},
};

class Malformed : public testing::TestWithParam<MalformedModule> {};

TEST_P(Malformed, LoadsOrReports) {
  LoadedModule loaded = LoadFile(GetParam().File());
  EXPECT_EQ(loaded.ExitCode, GetParam().ExitCode) << loaded.Console;
  EXPECT_TRUE(loaded.Console.ends_with(GetParam().Report)) << loaded.Console;
}

INSTANTIATE_TEST_SUITE_P(Files, Malformed, testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
