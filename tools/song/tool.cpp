/*
 * Turns command-line arguments into one of two jobs: building an S3M module from score files, or
 * describing an existing module. RunTool parses the arguments first, then runs the chosen job
 * inside one try block, so a failure deep in a build comes out as a single line on the error
 * stream and an exit status. Both jobs gather their results in a BuiltSong, whose View and Timing
 * the printing helpers read. Timing is derived from View, so View has to be filled before WalkSong
 * is called.
 */
#include "song/tool.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "song/arrange.h"
#include "song/synth/recipes.h"
#include "support/command_line.h"
#include "support/exit_codes.h"
#include "support/input_file.h"
#include "support/output_file.h"

namespace song {
namespace {

// A score is text of a few pages; a file far larger is not one.
constexpr size_t kMostScoreBytes = 4 << 20;

// A module is a few MiB at most; the player takes 16 channels of 64 KB samples.
constexpr size_t kMostModuleBytes = 16 << 20;

// Built during static initialization, because the recipe names come from a call. RecipeNameList
// must therefore not rely on a namespace-scope object in another source file that itself needs
// run-time construction.
const std::string kHelp =
    std::string() +
    "Usage: quarrytone-song [options] -o OUTPUT SCORE...\n"
    "       quarrytone-song --info MODULE [--orders]\n"
    "Builds an S3M module from score files, read in turn as one score; every\n"
    "sample is made in code from the recipe its instrument names. With --info it\n"
    "reads any S3M module instead and says what the show will make of it.\n"
    "\n"
    "  -o, --output FILE  the module to write (required)\n"
    "      --info MODULE  print the module's title, channels, instruments and\n"
    "                     orders, and whether and when it reaches order 63 row 12,\n"
    "                     where the show ends\n"
    "  -q, --quiet        print no summary\n"
    "      --orders       also print when each order position is reached\n"
    "  -h, --help         show this and exit\n"
    "      --version      show the version and exit\n"
    "  --                 ends the options\n"
    "\n"
    "Recipes: " +
    RecipeNameList() +
    ".\n"
    "\n"
    "Exit status: 0 written (or read), 1 a fault in the score or a file, 64 bad\n"
    "usage.\n";

// Minutes are not folded into hours, so 3725 seconds gives 62:05.0.
std::string Clock(double seconds) {
  char text[32];
  // The cast drops the fraction before dividing, which leaves whole minutes; the rest keeps its
  // fraction and is padded to four characters. For 125.34 the minutes are 125 / 60 = 2 and the
  // rest is 5.34, giving 2:05.3.
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(seconds) / 60,
                seconds - 60 * (static_cast<int>(seconds) / 60));
  return text;
}

// Pairs samples[i] with score.Instruments[i], so both lists must keep the same order for an error
// to point at the right score line. It also adds up song.CardBytes, which has to start at zero.
void CheckSamples(const Score& score, const std::vector<SynthSample>& samples, BuiltSong& song) {
  for (size_t i = 0; i < samples.size(); ++i) {
    uint32_t length = static_cast<uint32_t>(samples[i].Data.size());
    // The limit itself is allowed: 63999 bytes pass and 64000 are refused.
    if (length > kLargestSample)
      throw ScoreError(score.Instruments[i].At.File, score.Instruments[i].At.Line,
                       "the sample of " + score.Instruments[i].Name + " has " +
                           std::to_string(length) + " bytes, more than the player reads");
    // Each sample is charged one byte beyond its data, so the largest one takes 64000.
    song.CardBytes += length + 1;
  }
  // Samples that each pass can still be too many together: sixteen of the largest take 1024000 of
  // the 1048576 bytes, and a seventeenth brings the sum to 1088000. The total belongs to no single
  // instrument, so the error points at the last one.
  if (song.CardBytes > kCardMemory)
    throw ScoreError(score.Instruments.back().At.File, score.Instruments.back().At.Line,
                     "the samples take " + std::to_string(song.CardBytes) +
                         " bytes of card memory, more than the card's 1 MiB");
}

void Summarise(const std::string& output, const BuiltSong& song, std::ostream& out) {
  out << output << ": " << song.View.Orders.size() - 1 << " orders, " << song.View.Patterns.size()
      << " patterns, " << song.View.ChannelCount() << " channels, " << song.View.Instruments.size()
      << " instruments in " << song.CardBytes << " bytes of card memory; ";
  // Order 63 can have a time while EndAt has none, when the song enters that order but never holds
  // row 12 or later there. The two are therefore tested separately.
  const std::optional<double>& last = song.Timing.OrderReachedAt[63];
  if (last) out << "order 63 at " << Clock(*last) << ", ";
  if (song.Timing.EndAt)
    out << "order 63 row 12 at " << Clock(*song.Timing.EndAt) << "\n";
  else
    out << "never reaches order 63 row 12\n";
}

// One line per order position: when it is first reached and its tempo.
void ListOrders(const BuiltSong& song, std::ostream& out) {
  for (size_t order = 0; order < song.Timing.OrderReachedAt.size(); ++order) {
    const std::optional<double>& at = song.Timing.OrderReachedAt[order];
    // Skipping positions without a time also guards the lookup in View.Orders below, since the
    // timing array has 256 entries whatever the length of the order list.
    if (!at) continue;
    // A position that was reached but has no recorded tempo prints as 0.
    int tempo = song.Timing.OrderTempo[order].value_or(0);
    char line[64];
    std::snprintf(line, sizeof line, "order %3zu  pattern %3u  %s  tempo %d\n", order,
                  song.View.Orders[order], Clock(*at).c_str(), tempo);
    out << line;
  }
}

}  // namespace

BuiltSong BuildSong(const std::vector<ScoreText>& texts) {
  Score score = ParseScore(texts);
  std::vector<SynthSample> samples = MakeSamples(score);
  BuiltSong song;
  // Runs before the module is arranged, so an oversized sample is reported against its score line
  // and no bytes are built from it.
  CheckSamples(score, samples, song);
  song.Bytes = s3m::Build(Arrange(score, samples));
  // The view is read back from the finished bytes, not taken from the score, so the timing and
  // summary describe what the written file holds.
  song.View = ReadModule(song.Bytes);
  song.Timing = WalkSong(song.View);
  return song;
}

std::vector<ScoreText> ReadScoreFiles(const std::vector<std::string>& paths) {
  std::vector<ScoreText> texts;
  for (const std::string& path : paths) {
    std::vector<uint8_t> bytes;
    // An empty string from ReadRegularFile means success; otherwise it holds the reason, which is
    // joined to the path here.
    if (std::string error = ReadRegularFile(path, kMostScoreBytes, bytes); !error.empty())
      throw std::runtime_error("the score file " + path + " " + error);
    // Texts keep the order of the command line, which matters because they are parsed in turn as
    // one score. The path travels with its text.
    texts.push_back({path, std::string(bytes.begin(), bytes.end())});
  }
  return texts;
}

namespace {

// A non-empty Info selects the describing job; Output and Scores belong to the building job.
struct Options {
  std::string Info;
  std::string Output;
  std::vector<std::string> Scores;
  bool Quiet = false;
  bool Orders = false;
};

// Each handler stores straight into an Options field. A new option needs a row here, a field to
// hold it and a line in kHelp.
const Option<Options> kOptions[] = {
    {{"--output", "-o", "FILE"},
     [](std::string_view v, Options& o) { return PathValue(v, o.Output); }},
    {{"--quiet", "-q", ""}, [](std::string_view, Options& o) { return SetFlag(o.Quiet); }},
    {{"--orders", "", ""}, [](std::string_view, Options& o) { return SetFlag(o.Orders); }},
    {{"--info", "", "MODULE"}, [](std::string_view v, Options& o) { return PathValue(v, o.Info); }},
};

int UsageError(std::ostream& err, const std::string& message) {
  err << "quarrytone-song: " << message << "\n";
  return exit_codes::kUsage;
}

// Fills `options`; returns an exit status when the run ends here (help,
// version, bad usage).
std::optional<int> ParseToolOptions(const std::vector<std::string>& args, Options& options,
                                    std::ostream& out, std::ostream& err) {
  const std::vector<const char*> pointers = ArgumentPointers(args);
  ParsedCommandLine line = ParseOptions<Options>(pointers, kOptions, {}, options);
  // Comes before the checks below so that --help on its own is answered instead of being refused
  // for lacking -o.
  if (std::optional<int> status = AnswerCommandLine(line, "quarrytone-song", kHelp, out, err))
    return status;
  options.Scores = std::move(line.Operands);
  // With --info, --quiet is accepted but changes nothing, as InfoCommand does not look at it.
  if (!options.Info.empty()) {
    if (!options.Output.empty() || !options.Scores.empty())
      return UsageError(err, "--info reads a module and takes no -o or score files (see --help)");
    return std::nullopt;
  }
  if (options.Output.empty() || options.Scores.empty())
    return UsageError(err, "needs -o OUTPUT and at least one score file (see --help)");
  return std::nullopt;
}

void WriteModule(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (std::string error = WriteWholeFile(path, bytes.data(), bytes.size()); !error.empty())
    throw std::runtime_error(error);
}

}  // namespace

namespace {

// Bytes outside printable ASCII shown as '?': titles come from any tracker,
// in any code page.
std::string Printable(const std::string& text) {
  std::string shown = text;
  // Works whether char is signed or not: bytes from 0x80 up are either negative, and so below
  // 0x20, or above 0x7E.
  for (char& c : shown)
    if (c < 0x20 || c > 0x7E) c = '?';
  return shown;
}

// Uses only View and Timing, so it also serves a BuiltSong whose Bytes and CardBytes were never
// filled.
void DescribeModule(const std::string& path, const BuiltSong& song, std::ostream& out) {
  const ModuleView& view = song.View;
  out << path << ": \"" << Printable(view.Title) << "\"\n";
  auto count = [](size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  out << "  " << count(static_cast<size_t>(view.ChannelCount()), "channel") << ", "
      << count(view.Instruments.size(), "instrument") << ", " << count(view.Orders.size(), "order")
      << " (" << count(view.Patterns.size(), "pattern") << "), speed " << int{view.Speed}
      << ", tempo " << int{view.Tempo} << "\n";
  for (size_t i = 0; i < view.Instruments.size(); ++i) {
    const ViewInstrument& instrument = view.Instruments[i];
    // Empty slots are left out but still counted, so the printed numbers match the module's own
    // and may have gaps. A slot with a name and no sample data is still listed.
    if (instrument.Name.empty() && instrument.Length == 0) continue;
    out << "  instrument " << i + 1 << ": \"" << Printable(instrument.Name) << "\", "
        << instrument.Length << " bytes" << ((instrument.Flags & 1) != 0 ? ", looped" : "") << "\n";
  }
  if (song.Timing.EndAt) {
    out << "  reaches order 63 row 12, where the show ends, at " << Clock(*song.Timing.EndAt)
        << "\n";
  } else {
    out << "  never reaches order 63 row 12: the show plays it until a key (the recorder "
           "until --max-seconds)\n";
  }
}

int InfoCommand(const Options& options, std::ostream& out) {
  std::vector<uint8_t> bytes;
  if (std::string error = ReadRegularFile(options.Info, kMostModuleBytes, bytes); !error.empty())
    throw std::runtime_error(options.Info + " " + error);
  BuiltSong song;
  // Only the parsing is wrapped, so that its error gains the file's path.
  try {
    song.View = ReadModule(bytes);
  } catch (const std::exception& error) {
    throw std::runtime_error(options.Info + ": not a module the tool can read (" + error.what() +
                             ")");
  }
  song.Timing = WalkSong(song.View);
  DescribeModule(options.Info, song, out);
  if (options.Orders) ListOrders(song, out);
  return 0;
}

}  // namespace

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  // An empty result means carry on; a value is the exit status of a run that is already finished.
  if (std::optional<int> status = ParseToolOptions(args, options, out, err)) return *status;
  try {
    if (!options.Info.empty()) return InfoCommand(options, out);
    BuiltSong song = BuildSong(ReadScoreFiles(options.Scores));
    // Writing starts only after the whole build has succeeded, so a fault in the score leaves an
    // existing output file as it was.
    WriteModule(options.Output, song.Bytes);
    if (!options.Quiet) Summarise(options.Output, song, out);
    // Not tied to --quiet: with both options the summary is dropped and the order list still
    // printed.
    if (options.Orders) ListOrders(song, out);
  } catch (const std::exception& error) {
    err << "quarrytone-song: " << error.what() << "\n";
    return exit_codes::kFailure;
  }
  return 0;
}

}  // namespace song
