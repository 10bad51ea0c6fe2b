/*
 * Turns the recorder's arguments into RecordOptions and writes its help, both from one table,
 * kOptions. A row holds an option's name, the function that stores its value, its help text and,
 * for an output, how that output is checked and opened. ParseRecordOptions fills the options from
 * the rows and then, for a real run, makes the checks that need several options at once. The
 * recorder walks the same rows later to check and open the outputs, so an output added as a row is
 * parsed, documented, compared with the others and opened without further lists.
 */
#include "hosts/record/record_options.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "hosts/record/frame_writer.h"
#include "hosts/record/output_scale.h"
#include "hosts/record/trace_writer.h"
#include "hosts/record/video_writer.h"
#include "hosts/record/wav_writer.h"
#include "support/number_parse.h"

namespace {

// The message's limit is kLongestMachineRun written out by hand (100 * 24 * 3600 = 8640000), so
// the two must change together. An empty result means the value was taken.
std::string ApplySeconds(std::string_view value, Time& slot) {
  return NumberFaultMessage(ParseSeconds(value, kLongestMachineRun, slot), value,
                            "a number of seconds (such as 12 or 2.5)", "8640000, 100 days");
}

// Parses into 64 bits with UINT32_MAX as the limit, so the cast cannot cut anything off, and a
// faulty value leaves `slot` as it was. Which sizes the machine accepts is not decided here.
std::string ApplySize(std::string_view value, uint32_t& slot, std::string_view kind) {
  uint64_t number = 0;
  const NumberFault fault = ParseDecimal(value, UINT32_MAX, number);
  if (fault == NumberFault::kNone) slot = static_cast<uint32_t>(number);
  return NumberFaultMessage(fault, value, kind, "4294967295");
}

// Both halves of the option list and the standard options are given this same column, so that
// their texts line up.
constexpr size_t kHelpColumn = 25;
constexpr std::string_view kOutputs = "Outputs (default: none):";
constexpr std::string_view kShowFiles = "Show files:";
constexpr std::string_view kRun = "Run:";
constexpr std::string_view kMachine = "Machine:";

// Gives back the type that OpenedOutput loses by holding its writer as HostHooks. The cast is
// valid only for a writer of exactly this type, which holds because Make stores the two as a pair.
template <typename Writer>
std::string FinishWriter(HostHooks& writer, bool keep) {
  return static_cast<Writer&>(writer).Finish(keep);
}

// A new writer, held by `output`.
template <typename Writer>
Writer& Make(OpenedOutput& output) {
  auto writer = std::make_unique<Writer>();
  // Taken before the pointer is moved away; the writer itself stays where it is on the heap, so
  // the reference remains good for as long as `output` holds it.
  Writer& made = *writer;
  // Replaces the whole struct, which also sets Refused back to false. A writer that reports
  // through Refused must therefore be opened after this.
  output = {std::move(writer), FinishWriter<Writer>};
  return made;
}

// The member is a template argument, so each output gets a plain function of its own with nothing
// to capture.
template <auto Path>
std::string SetOutputPath(std::string_view value, RecordOptions& options) {
  return PathValue(value, options.*Path);
}

// An output's row: its option takes a FILE or DIR into `Path`.
template <auto Path>
RecordOption OutputRow(OptionName name, std::string_view help, RecordOutput output) {
  // The rows leave Path out of their initializers: it comes from the same argument as the setter,
  // so the path that is stored and the path that is later opened cannot be different members.
  output.Path = Path;
  return {name, SetOutputPath<Path>, help, kOutputs, nullptr, output};
}

// `format` must take exactly one unsigned. Ten decimal digits are the longest such a number gets,
// so 16 bytes hold it with its end mark.
std::string MachineDefault(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Rows of one section stand together, and the show file rows come after the outputs and before the
// rest, because RecordHelpText cuts the table after the last of them. A row whose help contains {}
// also has a function that gives the default to show there.
const RecordOption kOptions[] = {
    OutputRow<&RecordOptions::Wav>(
        {"--wav", "", "FILE"},
        "the card's stereo output: 16-bit PCM WAV at the card's rate\n"
        "(FLAC when FILE ends in .flac)",
        {.Open =
             [](const std::filesystem::path& path, const RecordOptions& options,
                OpenedOutput& output) {
               // Without --rate, SoundRate is empty and the writer is told of no rate to convert
               // to.
               return Make<WavWriter>(output).Open(path, {NamesFlac(path), options.SoundRate});
             }}),
    {{"--rate", "", "HZ"},
     [](std::string_view v, RecordOptions& o) {
       uint64_t rate = 0;
       const NumberFault fault = ParseDecimal(v, kHighestSoundRate, rate);
       // ParseDecimal is given only an upper limit, so the lower one has its own message: 7999
       // gives "'7999' is below 8000 Hz" and SoundRate stays unset.
       if (fault == NumberFault::kNone && rate < kLowestSoundRate)
         return "'" + std::string(v) + "' is below " + std::to_string(kLowestSoundRate) + " Hz";
       if (fault == NumberFault::kNone) o.SoundRate = static_cast<int>(rate);
       return NumberFaultMessage(fault, v, "a rate in hertz (such as 44100 or 48000)",
                                 std::to_string(kHighestSoundRate));
     },
     "the --wav file at this rate, 8000 to 192000, resampled\n"
     "(default: the card's own, exactly as it mixed)",
     kOutputs},
    OutputRow<&RecordOptions::Frames>(
        {"--frames", "", "DIR"},
        "one PNG per displayed frame that differs from the one\n"
        "before, named by its 8-digit frame number, and the last\n"
        "screen (the folder is created; one holding frame files\n"
        "is refused)",
        {.Check =
             [](const std::filesystem::path& path, const RecordOptions& options) {
               // The recorder runs this for the whole table before it opens any output, so a
               // folder that is turned down here leaves no other output begun.
               return FrameWriter::CheckFolder(path, options.Overwrite);
             },
         .Open =
             [](const std::filesystem::path& path, const RecordOptions& options,
                OpenedOutput& output) {
               // Refused lets the recorder tell a folder in use by another run, which ends with
               // the bad usage status, from one that could not be created.
               return Make<FrameWriter>(output).Open(path, options.Overwrite, options.Scale,
                                                     &output.Refused);
             }}),
    {{"--overwrite", "", ""},
     [](std::string_view, RecordOptions& o) { return SetFlag(o.Overwrite); },
     "replace the frame files already in the --frames folder",
     kOutputs},
    {{"--calm", "", ""},
     [](std::string_view, RecordOptions& o) { return SetFlag(o.Calm); },
     "frames and video hold pictures back so that the screen\n"
     "flashes at most three times a second (default: exact)",
     kOutputs},
    {{"--scale", "", "N"},
     [](std::string_view v, RecordOptions& o) {
       uint64_t scale = 0;
       NumberFault fault = ParseDecimal(v, kMostScale, scale);
       // Zero passes the upper limit, but in Scale it stands for no --scale at all. Treating it as
       // not a number gives the message that names the range 1 to 6.
       if (fault == NumberFault::kNone && scale == 0) fault = NumberFault::kNotANumber;
       if (fault == NumberFault::kNone) o.Scale = static_cast<uint32_t>(scale);
       return NumberFaultMessage(fault, v, "a whole number from 1 to 6",
                                 std::to_string(kMostScale));
     },
     "frames and video at N times 720x540, 4:3 with square\n"
     "pixels, each of the screen's pixels as whole ones (1 to\n"
     "6; default: frames at the screen's own size, the video\n"
     "720x400 shown at 4:3)",
     kOutputs},
    OutputRow<&RecordOptions::Video>({"--video", "", "FILE"},
                                     "the show as a video with its sound (H.264 and AAC; the\n"
                                     "container by the name: .mp4, .mkv, .mov ...; MP4\n"
                                     "without an extension)",
                                     {.Open =
                                          [](const std::filesystem::path& path,
                                             const RecordOptions& options, OpenedOutput& output) {
                                            VideoWriter& video = Make<VideoWriter>(output);
                                            // By the time outputs are opened, the recorder has
                                            // turned --to-order into To, so an empty To here means
                                            // a stretch with no end given in either way.
                                            if (options.Stretch()) video.ForStretch(!options.To);
                                            return video.Open(path, options.Machine.CardPresent,
                                                              options.Scale);
                                          }}),
    OutputRow<&RecordOptions::Trace>(
        {"--trace", "", "FILE"},
        "every port access, one a line: machine time in microseconds,\n"
        "in/out/out16, port and value in hex",
        {.Open = [](const std::filesystem::path& path, const RecordOptions&,
                    OpenedOutput& output) { return Make<TraceWriter>(output).Open(path); }}),
    {{"--module", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Files.Module); },
     "play this S3M module (any path, any name)",
     kShowFiles},
    {{"--pictures", "", "FILE"},
     [](std::string_view v, RecordOptions& o) { return PathValue(v, o.Files.Pictures); },
     "show the pictures of this picture file",
     kShowFiles},
    {{"--key-at", "", "SECONDS"},
     [](std::string_view v, RecordOptions& o) {
       // Parsed into a local first, so that a faulty value adds no key press. The list is not
       // sorted: a reader that wants the first press has to look for the smallest.
       Time at = 0;
       std::string error = ApplySeconds(v, at);
       if (error.empty()) o.KeyPresses.push_back(at);
       return error;
     },
     "a space bar press at that machine time (may be given more\n"
     "than once; default: no key)",
     kRun},
    {{"--from", "", "SECONDS"},
     [](std::string_view v, RecordOptions& o) { return ApplySeconds(v, o.From.emplace()); },
     "record only from that machine time on: the run is the whole\n"
     "run, and what it gives before is left out (default: 0)",
     kRun},
    {{"--to", "", "SECONDS"},
     [](std::string_view v, RecordOptions& o) { return ApplySeconds(v, o.To.emplace()); },
     "end the run and the recording at that machine time, with\n"
     "status 0 (default: where the show ends)",
     kRun},
    {{"--from-order", "", "ORDER[:ROW]"},
     [](std::string_view v, RecordOptions& o) {
       // emplace makes the optional hold a value before the text is parsed, so after a fault it is
       // still set; only the returned message tells that the value was bad.
       return ParseSongPosition(v, o.FromOrder.emplace());
     },
     "as --from, at the moment the song first reaches that order\n"
     "position and row (row default: 0)",
     kRun},
    {{"--to-order", "", "ORDER[:ROW]"},
     [](std::string_view v, RecordOptions& o) { return ParseSongPosition(v, o.ToOrder.emplace()); },
     "as --to, at the moment the song first reaches that order\n"
     "position and row",
     kRun},
    {{"--max-seconds", "", "SECONDS"},
     [](std::string_view v, RecordOptions& o) {
       // Kept apart from the time itself, because --max-seconds 900 equals the default limit and
       // yet must count as given: the recorder then leaves out its note about the default and uses
       // the limit as the expected length.
       o.LimitGiven = true;
       return ApplySeconds(v, o.Machine.StopAt);
     },
     "stop the run at that machine time with exit status 124\n"
     "(default: {}, a limit for songs that never end)",
     kRun,
     [] { return std::to_string(kDefaultRunLimit / kSecond); }},
    {{"--no-card", "", ""},
     [](std::string_view, RecordOptions& o) {
       o.Machine.CardPresent = false;
       return std::string();
     },
     "run without the sound card (default: card present)",
     kMachine},
    {{"--card-base", "", "HEX"},
     [](std::string_view v, RecordOptions& o) {
       uint64_t base = 0;
       // Past four digits it could only wrap to a valid base: refused first.
       const NumberFault fault = ParseHex(v, 0xFFFF, base);
       // The limit of four hex digits makes the cast exact. A value such as 300 passes here and is
       // left to ValidateConfig, which sees the finished settings.
       if (fault == NumberFault::kNone) o.Machine.CardBase = static_cast<uint16_t>(base);
       return NumberFaultMessage(fault, v, "a port number in hex from 210 to 280", "280");
     },
     "the card's I/O port base, 210 to 280 in steps of 10\n(default: {})",
     kMachine,
     [] { return MachineDefault("%X", MachineConfig{}.CardBase); }},
    {{"--card-memory", "", "KIB"},
     [](std::string_view v, RecordOptions& o) {
       // Any 32-bit number is stored, so 300 gets as far as ValidateConfig, which runs once all
       // options are read.
       return ApplySize(v, o.Machine.CardMemoryKib, "a size in KiB (256, 512, 768 or 1024)");
     },
     "card memory in KiB: 256, 512, 768 or 1024 (default: {})",
     kMachine,
     [] { return MachineDefault("%u", MachineConfig{}.CardMemoryKib); }},
    {{"--heap", "", "BYTES"},
     [](std::string_view v, RecordOptions& o) {
       return ApplySize(v, o.Machine.HeapBytes, "a size in bytes");
     },
     "conventional memory free for the show, 0 to 655360\n(default: {})",
     kMachine,
     [] { return MachineDefault("%u", MachineConfig{}.HeapBytes); }},
};

// Two outputs naming one file would interleave in it. Devices (/dev/null)
// may be named more than once.
std::string CollidingOutputs(const RecordOptions& options) {
  // Borrows the name from the table and the path from `options`, without copies. The reference
  // matters: the frames folder is later recognised by the address of its path.
  struct Named {
    std::string_view Option;
    const std::filesystem::path& Path;
  };
  std::vector<Named> outputs;
  for (const RecordOption& row : kOptions) {
    if (row.More.Path != nullptr && options.*row.More.Path)
      outputs.push_back({row.Name.Long, *(options.*row.More.Path)});
  }
  auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // When both exist, the file system decides, so two links to one file count as the same. The
    // kind of `a` alone is enough to look at: if the two are equivalent, `b` is of that kind too,
    // and a device gives false.
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
      const bool regular =
          std::filesystem::is_regular_file(a, error) || std::filesystem::is_directory(a, error);
      return regular && std::filesystem::equivalent(a, b, error);
    }
    // With one of them still to be created, only the names can be compared, made absolute and
    // tidied: x/../a.wav and a.wav are the same.
    return std::filesystem::absolute(a, error).lexically_normal() ==
           std::filesystem::absolute(b, error).lexically_normal();
  };
  // The frames folder is replaced whole at the end: a file written inside it
  // would be swapped away with the old set.
  auto inside = [](const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code error;
    // The file may not exist yet, so its folder is what gets resolved; weakly_canonical follows
    // links in the part that exists and takes the rest as written.
    const auto within = std::filesystem::weakly_canonical(
        std::filesystem::absolute(file, error).parent_path(), error);
    const auto top =
        std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    // For the folder /r/f, a file /r/f/a.wav gives "." and /r/f/sub/a.wav gives "sub", both
    // inside; /r/a.wav gives ".." and is outside. An empty result means no relative path exists,
    // and it must be ruled out before its first part is read.
    const auto rest = within.lexically_relative(top);
    return !error && !rest.empty() && *rest.begin() != "..";
  };
  for (const Named& output : outputs) {
    // The frames folder is in the list too and must not be tested against itself: written as
    // "out/", its parent path is "out", which would count as inside.
    if (options.Frames && &output.Path != &*options.Frames && inside(output.Path, *options.Frames))
      return std::string(output.Option) + " names a file inside the --frames folder " +
             options.Frames->string();
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (same(outputs[i].Path, outputs[j].Path))
        return std::string(outputs[i].Option) + " and " + std::string(outputs[j].Option) +
               " name the same file " + outputs[j].Path.string();
    }
  }
  return {};
}

// One way to say where the stretch begins and one where it ends; a
// stretch of time given in seconds must not be empty.
std::string ConflictingStretch(const RecordOptions& options) {
  // Runs on the options as typed, before the recorder fills From and To from the song positions,
  // so both being set means that both options were given.
  if (options.From && options.FromOrder) return "--from and --from-order both say where to begin";
  if (options.To && options.ToOrder) return "--to and --to-order both say where to end";
  // Covers only two times in seconds. With a song position on either side the times are not known
  // yet, and the recorder compares them after walking the song.
  if (options.From && options.To && *options.From >= *options.To)
    return "--to must come after --from";
  return {};
}

// Starts from a new CommandLine, so the options parsed so far are dropped and only the message
// goes back.
CommandLine BadUsage(std::string message) {
  CommandLine line;
  line.Action = CommandLineAction::kBadUsage;
  line.Message = std::move(message);
  return line;
}

}  // namespace

// Only the part from the last dot counts: take.1.FLAC is FLAC, while a file named just .flac has
// no extension and is not.
bool NamesFlac(const std::filesystem::path& path) {
  return strcasecmp(path.extension().c_str(), ".flac") == 0;
}

CommandLine ParseRecordOptions(std::span<const char* const> args,
                               const std::optional<std::filesystem::path>& default_show) {
  CommandLine line;
  // Set before parsing, so that --max-seconds simply overwrites it.
  line.Options.Machine.StopAt = kDefaultRunLimit;
  ParsedCommandLine parsed = ParseOptions<RecordOptions>(
      args, kOptions, {false, "the recorder takes options only; see --help"}, line.Options);
  line.Action = parsed.Action;
  line.Message = std::move(parsed.Message);
  // Has to follow the parsing, since it depends on the files that --module and --pictures named.
  line.Options.Machine.StandIns = StandInsFor(line.Options.Files, ".", default_show);
  // Help and faulty arguments skip these checks, so --help is answered whatever else was given.
  // The first problem found is the one reported.
  if (line.Action == CommandLineAction::kRun) {
    if (std::string problem = ValidateConfig(line.Options.Machine); !problem.empty())
      return BadUsage(problem);
    if (std::string problem = CollidingOutputs(line.Options); !problem.empty())
      return BadUsage(problem);
    if (line.Options.SoundRate && !line.Options.Wav)
      return BadUsage("--rate is the rate of the --wav file, and no --wav is given");
    if (std::string problem = ConflictingStretch(line.Options); !problem.empty())
      return BadUsage(problem);
  }
  return line;
}

// The table lives as long as the program, so the span may be kept.
std::span<const RecordOption> RecordOptionRows() { return kOptions; }

std::string RecordHelpText(const std::optional<std::filesystem::path>& default_show) {
  // Where a run's show files come from follows the options that name them.
  const std::span<const RecordOption> rows(kOptions);
  // Searches from the end, and base() of a reverse iterator points one past the row found. With
  // --pictures at index 9 the split is 10, the first row of the next section; with no such row it
  // would be 0.
  const auto last_show_file = std::find_if(rows.rbegin(), rows.rend(), [](const RecordOption& row) {
    return row.Section == kShowFiles;
  });
  const size_t split = static_cast<size_t>(last_show_file.base() - rows.begin());
  // The show files' own help goes between the two halves of the table. The exit statuses below are
  // written out by hand, so a change to the recorder's codes has to be made here as well.
  return "Usage: quarrytone-record [OPTION]...\n"
         "Runs the show in virtual time, as fast as it can go, and records it to files.\n"
         "The show's console text goes to standard output.\n"
         "\n" +
         OptionsHelp(rows.first(split), kHelpColumn) + ShowFilesHelp(default_show) +
         OptionsHelp(rows.subspan(split), kHelpColumn) + "Other:\n" +
         StandardOptionsHelp(kHelpColumn, true) +
         "\n"
         "\n"
         "Every output is written beside its name and moved into place when complete, the\n"
         "frames folder as a whole set; a run the show ends with a failure leaves files\n"
         "already there as they were. An output that is a symbolic link is written through\n"
         "it (the target is replaced, the link stays); a pipe must already have a reader.\n"
         "Ctrl-C or SIGTERM stops the run and keeps what was recorded.\n"
         "\n"
         "Exit status: the show's own exit code; 124 stopped at the time limit; 64 bad\n"
         "usage, outputs that collide, or a frames folder another recorder is writing; 73\n"
         "an output could not be created; 74 an output failed while being written; 130\n"
         "stopped by SIGINT, 143 by SIGTERM.\n";
}
