#include "song/tool.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "song/arrange.h"
#include "support/command_line.h"
#include "support/exit_codes.h"
#include "support/input_file.h"
#include "support/output_file.h"

namespace song {
namespace {

// A score is text of a few pages; a file far larger is not one.
constexpr size_t kMostScoreBytes = 4 << 20;

constexpr const char* kHelp =
    "Usage: quarrytone-song [options] -o OUTPUT SCORE...\n"
    "Builds an S3M module from score files, read in turn as one score; every\n"
    "sample is made in code from the recipe its instrument names.\n"
    "\n"
    "  -o, --output FILE  the module to write (required)\n"
    "  -q, --quiet        print no summary\n"
    "      --orders       also print when each order position is reached\n"
    "  -h, --help         show this and exit\n"
    "      --version      show the version and exit\n"
    "  --                 ends the options\n"
    "\n"
    "Exit status: 0 written, 1 a fault in the score or a file, 64 bad usage.\n";

std::string Clock(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(seconds) / 60,
                seconds - 60 * (static_cast<int>(seconds) / 60));
  return text;
}

void CheckSamples(const Score& score, const std::vector<SynthSample>& samples, BuiltSong& song) {
  for (size_t i = 0; i < samples.size(); ++i) {
    uint32_t length = static_cast<uint32_t>(samples[i].Data.size());
    if (length > kLargestSample)
      throw ScoreError(score.Instruments[i].At.File, score.Instruments[i].At.Line,
                       "the sample of " + score.Instruments[i].Name + " has " +
                           std::to_string(length) + " bytes, more than the player reads");
    song.CardBytes += length + 1;
  }
  if (song.CardBytes > kCardMemory)
    throw ScoreError(score.Instruments.back().At.File, score.Instruments.back().At.Line,
                     "the samples take " + std::to_string(song.CardBytes) +
                         " bytes of card memory, more than the card's 1 MiB");
}

void Summarise(const std::string& output, const BuiltSong& song, std::ostream& out) {
  out << output << ": " << song.View.Orders.size() - 1 << " orders, " << song.View.Patterns.size()
      << " patterns, " << song.View.ChannelCount() << " channels, " << song.View.Instruments.size()
      << " instruments in " << song.CardBytes << " bytes of card memory; ";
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
    if (!at) continue;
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
  CheckSamples(score, samples, song);
  song.Bytes = s3m::Build(Arrange(score, samples));
  song.View = ReadModule(song.Bytes);
  song.Timing = WalkSong(song.View);
  return song;
}

std::vector<ScoreText> ReadScoreFiles(const std::vector<std::string>& paths) {
  std::vector<ScoreText> texts;
  for (const std::string& path : paths) {
    std::vector<uint8_t> bytes;
    if (std::string error = ReadRegularFile(path, kMostScoreBytes, bytes); !error.empty())
      throw std::runtime_error("the score file " + path + " " + error);
    texts.push_back({path, std::string(bytes.begin(), bytes.end())});
  }
  return texts;
}

namespace {

struct Options {
  std::string Output;
  std::vector<std::string> Scores;
  bool Quiet = false;
  bool Orders = false;
};

const Option<Options> kOptions[] = {
    {{"--output", "-o", "FILE"},
     [](std::string_view v, Options& o) { return PathValue(v, o.Output); }},
    {{"--quiet", "-q", ""}, [](std::string_view, Options& o) { return SetFlag(o.Quiet); }},
    {{"--orders", "", ""}, [](std::string_view, Options& o) { return SetFlag(o.Orders); }},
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
  if (std::optional<int> status = AnswerCommandLine(line, "quarrytone-song", kHelp, out, err))
    return status;
  options.Scores = std::move(line.Operands);
  if (options.Output.empty() || options.Scores.empty())
    return UsageError(err, "needs -o OUTPUT and at least one score file (see --help)");
  return std::nullopt;
}

void WriteModule(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (std::string error = WriteWholeFile(path, bytes.data(), bytes.size()); !error.empty())
    throw std::runtime_error(error);
}

}  // namespace

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (std::optional<int> status = ParseToolOptions(args, options, out, err)) return *status;
  try {
    BuiltSong song = BuildSong(ReadScoreFiles(options.Scores));
    WriteModule(options.Output, song.Bytes);
    if (!options.Quiet) Summarise(options.Output, song, out);
    if (options.Orders) ListOrders(song, out);
  } catch (const std::exception& error) {
    err << "quarrytone-song: " << error.what() << "\n";
    return exit_codes::kFailure;
  }
  return 0;
}

}  // namespace song
