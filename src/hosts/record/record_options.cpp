#include "hosts/record/record_options.h"

#include <strings.h>

#include <cstdio>
#include <iterator>
#include <string_view>
#include <system_error>

#include "support/number_parse.h"

namespace {

std::string ApplySeconds(std::string_view value, Time& slot) {
  return NumberFaultMessage(ParseSeconds(value, kLongestMachineRun, slot), value,
                            "a number of seconds (such as 12 or 2.5)", "8640000, 100 days");
}

std::string ApplySize(std::string_view value, uint32_t& slot, std::string_view kind) {
  uint64_t number = 0;
  const NumberFault fault = ParseDecimal(value, UINT32_MAX, number);
  if (fault == NumberFault::kNone) slot = static_cast<uint32_t>(number);
  return NumberFaultMessage(fault, value, kind, "4294967295");
}

using RecordOption = Option<RecordOptions>;

const RecordOption kOptions[] = {
    {{"--wav", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Wav); }},
    {{"--rate", "", "HZ"},
     [](std::string_view v, RecordOptions& o) {
       uint64_t rate = 0;
       const NumberFault fault = ParseDecimal(v, kHighestSoundRate, rate);
       if (fault == NumberFault::kNone && rate < kLowestSoundRate)
         return "'" + std::string(v) + "' is below " + std::to_string(kLowestSoundRate) + " Hz";
       if (fault == NumberFault::kNone) o.SoundRate = static_cast<int>(rate);
       return NumberFaultMessage(fault, v, "a rate in hertz (such as 44100 or 48000)",
                                 std::to_string(kHighestSoundRate));
     }},
    {{"--frames", "", "DIR"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Frames); }},
    {{"--video", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Video); }},
    {{"--trace", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Trace); }},
    {{"--module", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Files.Module); }},
    {{"--pictures", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Files.Pictures); }},
    {{"--overwrite", "", ""},
     [](std::string_view, RecordOptions& o) { return SetFlag(o.Overwrite); }},
    {{"--key-at", "", "SECONDS"},
     [](std::string_view v, RecordOptions& o) {
       Time at = 0;
       std::string error = ApplySeconds(v, at);
       if (error.empty()) o.KeyPresses.push_back(at);
       return error;
     }},
    {{"--max-seconds", "", "SECONDS"},
     [](std::string_view v, RecordOptions& o) {
       o.LimitGiven = true;
       return ApplySeconds(v, o.Machine.StopAt);
     }},
    {{"--no-card", "", ""},
     [](std::string_view, RecordOptions& o) {
       o.Machine.CardPresent = false;
       return std::string();
     }},
    {{"--card-base", "", "HEX"},
     [](std::string_view v, RecordOptions& o) {
       uint64_t base = 0;
       // Past four digits it could only wrap to a valid base: refused first.
       const NumberFault fault = ParseHex(v, 0xFFFF, base);
       if (fault == NumberFault::kNone) o.Machine.CardBase = static_cast<uint16_t>(base);
       return NumberFaultMessage(fault, v, "a port number in hex from 210 to 280", "280");
     }},
    {{"--card-memory", "", "KIB"},
     [](std::string_view v, RecordOptions& o) {
       return ApplySize(v, o.Machine.CardMemoryKib, "a size in KiB (256, 512, 768 or 1024)");
     }},
    {{"--heap", "", "BYTES"},
     [](std::string_view v, RecordOptions& o) {
       return ApplySize(v, o.Machine.HeapBytes, "a size in bytes");
     }},
};

// Two outputs naming one file would interleave in it. Devices (/dev/null)
// may be named more than once.
std::string CollidingOutputs(const RecordOptions& options) {
  struct Named {
    const char* Option;
    const std::optional<std::filesystem::path>& Path;
  };
  const Named outputs[] = {{"--wav", options.Wav},
                           {"--frames", options.Frames},
                           {"--video", options.Video},
                           {"--trace", options.Trace}};
  auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
      const bool regular =
          std::filesystem::is_regular_file(a, error) || std::filesystem::is_directory(a, error);
      return regular && std::filesystem::equivalent(a, b, error);
    }
    return std::filesystem::absolute(a, error).lexically_normal() ==
           std::filesystem::absolute(b, error).lexically_normal();
  };
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      if (outputs[i].Path && outputs[j].Path && same(*outputs[i].Path, *outputs[j].Path))
        return std::string(outputs[i].Option) + " and " + outputs[j].Option +
               " name the same file " + outputs[j].Path->string();
    }
  }
  return {};
}

CommandLine BadUsage(std::string message) {
  CommandLine line;
  line.Action = CommandLineAction::kBadUsage;
  line.Message = std::move(message);
  return line;
}

}  // namespace

bool NamesFlac(const std::filesystem::path& path) {
  return strcasecmp(path.extension().c_str(), ".flac") == 0;
}

CommandLine ParseRecordOptions(std::span<const char* const> args) {
  CommandLine line;
  line.Options.Machine.StopAt = kDefaultRunLimit;
  ParsedCommandLine parsed = ParseOptions<RecordOptions>(
      args, kOptions, {false, "the recorder takes options only; see --help"}, line.Options);
  line.Action = parsed.Action;
  line.Message = std::move(parsed.Message);
  line.Options.Machine.StandIns = StandInsFor(line.Options.Files);
  if (line.Action == CommandLineAction::kRun) {
    if (std::string problem = ValidateConfig(line.Options.Machine); !problem.empty())
      return BadUsage(problem);
    if (std::string problem = CollidingOutputs(line.Options); !problem.empty())
      return BadUsage(problem);
    if (line.Options.SoundRate && !line.Options.Wav)
      return BadUsage("--rate is the rate of the --wav file, and no --wav is given");
  }
  return line;
}

std::string RecordHelpText() {
  const MachineConfig defaults;
  char machine[640];
  std::snprintf(machine, sizeof machine,
                "Machine:\n"
                "  --no-card              run without the sound card (default: card present)\n"
                "  --card-base HEX        the card's I/O port base, 210 to 280 in steps of 10\n"
                "                         (default: %X)\n"
                "  --card-memory KIB      card memory in KiB: 256, 512, 768 or 1024 "
                "(default: %u)\n"
                "  --heap BYTES           conventional memory free for the show, 0 to 655360\n"
                "                         (default: %u)\n",
                defaults.CardBase, defaults.CardMemoryKib, defaults.HeapBytes);
  return std::string(
             "Usage: quarrytone-record [OPTION]...\n"
             "Runs the show in the current folder in virtual time, as fast as it can go, and\n"
             "records it to files. The show's console text goes to standard output.\n"
             "\n"
             "Outputs (default: none):\n"
             "  --wav FILE             the card's stereo output: 16-bit PCM WAV at the card's "
             "rate\n"
             "                         (FLAC when FILE ends in .flac)\n"
             "  --rate HZ              the --wav file at this rate, 8000 to 192000, resampled\n"
             "                         (default: the card's own, exactly as it mixed)\n"
             "  --frames DIR           one PNG per displayed frame that differs from the one\n"
             "                         before, named by its 8-digit frame number, and the last\n"
             "                         screen (the folder is created; one holding frame files\n"
             "                         is refused)\n"
             "  --overwrite            replace the frame files already in the --frames folder\n"
             "  --video FILE           the show as a video with its sound (H.264 and AAC; the\n"
             "                         container by the name: .mp4, .mkv, .mov ...; MP4\n"
             "                         without an extension)\n"
             "  --trace FILE           every port access, one a line: machine time in "
             "microseconds,\n"
             "                         in/out/out16, port and value in hex\n"
             "Show files (default: speed-up.s3m and quarrytn.dat in the current folder):\n"
             "  --module FILE          play this S3M module (any path, any name)\n"
             "  --pictures FILE        show the pictures of this picture file\n"
             "Run:\n"
             "  --key-at SECONDS       a space bar press at that machine time (may be given "
             "more\n"
             "                         than once; default: no key)\n"
             "  --max-seconds SECONDS  stop the run at that machine time with exit status 124\n"
             "                         (default: " +
             std::to_string(kDefaultRunLimit / kSecond) + ", a limit for songs that never end)\n") +
         machine +
         "Other:\n"
         "  -h, --help             show this help and exit\n"
         "  --version              show the version and exit\n"
         "  --                     end of options\n"
         "\n"
         "\n"
         "Every output is written beside its name and moved into place when complete; a\n"
         "run the show ends with a failure leaves files already there as they were. Ctrl-C\n"
         "or SIGTERM stops the run and keeps what was recorded.\n"
         "\n"
         "Exit status: the show's own exit code; 124 stopped at the time limit; 64 bad\n"
         "usage or outputs that collide; 73 an output could not be created; 74 an output\n"
         "failed while being written; 130 stopped by SIGINT, 143 by SIGTERM.\n";
}
