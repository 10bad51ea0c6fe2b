/*
 * Checks how the recorder's command line becomes settings, a request for help or the version, or a
 * refusal. Good lines go straight to the parser through Parse. Bad lines go through RunRecorder
 * instead, so the exit status and the exact text on standard error are checked as a user gets
 * them. The last test skips the command line and drives the seconds parser with a table of texts.
 */
#include "hosts/record/record_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/case_name.h"
#include "hosts/record/record_fixture.h"
#include "support/number_parse.h"

namespace {

// The strings of a braced list die at the end of the statement that calls this, and the tests read
// the result after that. Whatever CommandLine keeps must therefore own its text; a pointer into
// args would dangle.
CommandLine Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseRecordOptions(argv);
}

TEST(RecordOptions, DefaultsAreTheMachineDefaults) {
  CommandLine line = Parse({});
  ASSERT_EQ(line.Action, CommandLineAction::kRun);
  const RecordOptions& o = line.Options;
  EXPECT_TRUE(o.Machine.CardPresent);
  EXPECT_EQ(o.Machine.CardBase, 0x240);
  EXPECT_EQ(o.Machine.CardMemoryKib, 1024u);
  EXPECT_EQ(o.Machine.HeapBytes, 600000u);
  EXPECT_EQ(o.Machine.StopAt, kDefaultRunLimit);
  EXPECT_FALSE(o.LimitGiven || o.Overwrite);
  EXPECT_EQ(o.Machine.Directory, ".");
  EXPECT_FALSE(o.Wav || o.Frames || o.Video || o.Trace);
  // Zero lies outside the 1 to 6 that --scale accepts, so it can stand for an option that was not
  // given.
  EXPECT_EQ(o.Scale, 0u);
  EXPECT_TRUE(o.KeyPresses.empty());
}

TEST(RecordOptions, EveryOptionReachesItsSetting) {
  // Mixes the two ways to give a value, as the next argument and after an equals sign. The lone --
  // at the end closes the options and is accepted with nothing after it.
  CommandLine line = Parse({"--wav",     "a.wav",        "--frames=pics", "--video",
                            "v.mp4",     "--trace",      "t.txt",         "--key-at",
                            "1.5",       "--key-at=0",   "--max-seconds", "20",
                            "--no-card", "--card-base",  "0x260",         "--card-memory",
                            "512",       "--heap=65536", "--scale",       "3",
                            "--"});
  ASSERT_EQ(line.Action, CommandLineAction::kRun) << line.Message;
  const RecordOptions& o = line.Options;
  EXPECT_EQ(o.Wav, "a.wav");
  EXPECT_EQ(o.Frames, "pics");
  EXPECT_EQ(o.Video, "v.mp4");
  EXPECT_EQ(o.Trace, "t.txt");
  // Both presses are kept in the order given, not sorted by time: 1.5 s comes first as 1500 ms,
  // then 0.
  EXPECT_EQ(o.KeyPresses, (std::vector<Time>{1500 * kMillisecond, 0}));
  EXPECT_EQ(o.Machine.StopAt, 20 * kSecond);
  EXPECT_FALSE(o.Machine.CardPresent);
  EXPECT_EQ(o.Machine.CardBase, 0x260);
  EXPECT_EQ(o.Machine.CardMemoryKib, 512u);
  EXPECT_EQ(o.Machine.HeapBytes, 65536u);
  EXPECT_EQ(o.Scale, 3u);
}

TEST(RecordOptions, CardBaseAcceptsTheUsualHexForms) {
  for (const char* text : {"250", "0x250", "250h", "250H", "0X250"}) {
    CommandLine line = Parse({"--card-base", text});
    ASSERT_EQ(line.Action, CommandLineAction::kRun) << text << ": " << line.Message;
    EXPECT_EQ(line.Options.Machine.CardBase, 0x250) << text;
  }
}

TEST(RecordOptions, HelpAndVersion) {
  EXPECT_EQ(Parse({"--help"}).Action, CommandLineAction::kHelp);
  EXPECT_EQ(Parse({"-h"}).Action, CommandLineAction::kHelp);
  EXPECT_EQ(Parse({"--no-card", "--version"}).Action, CommandLineAction::kVersion);
  const std::string help = RecordHelpText();
  // The last entry has two spaces after the dashes because a bare -- would already be found at the
  // front of the other options.
  for (const char* option :
       {"--wav FILE", "--frames DIR", "--video FILE", "--trace FILE", "--key-at SECONDS",
        "--max-seconds SECONDS", "--no-card", "--card-base HEX", "--card-memory KIB",
        "--heap BYTES", "--scale N", "--help", "--version", "--  "}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  for (const char* fact : {"(default: 240)", "(default: 1024)", "(default: 600000)", "124", "64"}) {
    EXPECT_NE(help.find(fact), std::string::npos) << fact;
  }
}

struct BadLine {
  std::vector<std::string> Args;
  std::string Message;  // the whole line on stderr after the program name
};

class BadOptions : public testing::TestWithParam<BadLine> {};

TEST_P(BadOptions, OneLineAndExit64) {
  // ExitAtOnce returns immediately, so a line that is accepted by mistake shows up as a wrong
  // status instead of a long run.
  RecorderRun run = RunRecorder(GetParam().Args, Program{nullptr, ExitAtOnce});
  EXPECT_EQ(run.Status, 64);
  EXPECT_EQ(run.Err, "quarrytone-record: " + GetParam().Message + "\n");
  EXPECT_EQ(run.Out, "");
}

// A number that reads well but does not suit the machine gets a message about the machine instead
// of the option, as 300 does for the card base. Some values sit on an edge: hex 10240 cut to 16
// bits would be the valid 240, and 4294967296 is 2 to the 32nd, which would become 0 in 32 bits.
// The lines with a bad --rate value also give --wav, so that its absence is not the complaint.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadOptions,
    testing::Values(
        BadLine{{"--wave", "x"}, "unknown option '--wave' (see --help)"},
        BadLine{{"-x"}, "unknown option '-x' (see --help)"},
        BadLine{{"out.wav"},
                "unexpected argument 'out.wav' (the recorder takes options only; see --help)"},
        BadLine{{"--", "--wav"},
                "unexpected argument '--wav' (the recorder takes options only; see --help)"},
        BadLine{{"--wav"}, "--wav needs a value (FILE)"},
        BadLine{{"--frames="}, "--frames: the name is empty"},
        BadLine{{"--no-card=1"}, "--no-card takes no value"},
        BadLine{{"--max-seconds", "-1"},
                "--max-seconds: '-1' is not a number of seconds (such as 12 or 2.5)"},
        BadLine{{"--key-at", "1e3x"},
                "--key-at: '1e3x' is not a number of seconds (such as 12 or 2.5)"},
        BadLine{{"--max-seconds", "1e308"},
                "--max-seconds: '1e308' is too large (at most 8640000, 100 days)"},
        BadLine{{"--max-seconds", "8640000.5"},
                "--max-seconds: '8640000.5' is too large (at most 8640000, 100 days)"},
        BadLine{{"--key-at", "1e-13"},
                "--key-at: '1e-13' is finer than the clock (a picosecond, 12 decimals)"},
        BadLine{{"--card-base", "24g"},
                "--card-base: '24g' is not a port number in hex from 210 to 280"},
        // Too big for a port: refused before it could wrap to a valid base.
        BadLine{{"--card-base", "10240"}, "--card-base: '10240' is too large (at most 280)"},
        BadLine{{"--card-base", "300"},
                "card base 300h is not one of 210h to 280h in steps of 10h"},
        BadLine{{"--card-base", "245"},
                "card base 245h is not one of 210h to 280h in steps of 10h"},
        BadLine{{"--card-memory", "300"}, "card memory 300 KiB is not 256, 512, 768 or 1024 KiB"},
        BadLine{{"--card-memory", "4294967296"},
                "--card-memory: '4294967296' is too large (at most 4294967295)"},
        BadLine{{"--heap", "700000"}, "heap 700000 bytes is more than 655360 bytes"},
        BadLine{{"--heap", ""}, "--heap: '' is not a size in bytes"},
        BadLine{{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 6"},
        BadLine{{"--scale", "1.5"}, "--scale: '1.5' is not a whole number from 1 to 6"},
        BadLine{{"--scale", "7"}, "--scale: '7' is too large (at most 6)"},
        BadLine{{"--wav", "x.wav", "--rate", "44k"},
                "--rate: '44k' is not a rate in hertz (such as 44100 or 48000)"},
        BadLine{{"--wav", "x.wav", "--rate", "7999"}, "--rate: '7999' is below 8000 Hz"},
        BadLine{{"--wav", "x.wav", "--rate", "192001"},
                "--rate: '192001' is too large (at most 192000)"},
        BadLine{{"--rate", "48000"},
                "--rate is the rate of the --wav file, and no --wav is given"}),
    [](const auto& info) {
      std::string line;
      // googletest wants test names that are unique and hold only letters, digits and underscores.
      // The word end stands in for a bare --, so that '-- --wav' and '--wav' still differ by a
      // word.
      for (const std::string& arg : info.param.Args) line += (arg == "--" ? "end" : arg) + " ";
      return CaseName(line);
    });

TEST(ParseSeconds, ExactToThePicosecond) {
  struct Case {
    const char* Text;
    std::optional<Time> Expected;
  };
  // The unit is a picosecond, so 1e-12 gives 1. The limit of 8640000 s is 8.64e18 units, just
  // below the 9.22e18 that a signed 64-bit integer holds. A decimal point needs digits on both
  // sides, and a leading space or plus sign is refused.
  const Case cases[] = {
      {"0", 0},
      {"12", 12 * kSecond},
      {"2.5", 2500 * kMillisecond},
      {"0.000000000001", 1},
      {"0.0000000000001", std::nullopt},  // finer than the clock
      {"1e3", 1000 * kSecond},
      {"2.5E-3", 2500 * kMicrosecond},
      {"1e-12", 1},
      {"0.10e1", kSecond},
      {"1e+0", kSecond},
      {"1e308", std::nullopt},
      {"1e", std::nullopt},
      {"8640000", 8640000 * kSecond},  // 100 days
      {"8640001", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {"1.2.3", std::nullopt},
      {" 1", std::nullopt},
      {"+1", std::nullopt},
  };
  for (const Case& c : cases) {
    Time value = -1;
    const NumberFault fault = ParseSeconds(c.Text, kLongestMachineRun, value);
    // value counts only when there is no fault. Each kind of fault becomes nullopt, so the table
    // tells refused from accepted but not why.
    EXPECT_EQ(fault == NumberFault::kNone ? std::optional<Time>(value) : std::nullopt, c.Expected)
        << c.Text;
  }
}

}  // namespace
