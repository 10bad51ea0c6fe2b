#include "hosts/record/recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/calm_pictures.h"
#include "hosts/common/card_fit.h"
#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/last_screen.h"
#include "hosts/common/show_files.h"
#include "hosts/common/song_map.h"
#include "hosts/common/stop_signals.h"
#include "hosts/common/stretch_gate.h"
#include "hosts/record/progress_line.h"
#include "hosts/record/record_options.h"
#include "support/exit_codes.h"
#include "support/stop_point.h"

namespace {

constexpr const char* kProgramName = "quarrytone-record";
// From a key press to the end of the run, about: the closing picture, the
// fade-out, the hold and the credits (10.0 s for the default show).
constexpr Time kClosingAfterKey = 10 * kSecond;

// The files the options ask for, opened before the run and finished after it,
// in the order of the option table's outputs.
class RecordOutputs {
 public:
  // Returns empty or the message for the first output that cannot be created.
  std::string Open(const RecordOptions& options) {
    for (const RecordOption& row : RecordOptionRows()) {
      if (row.More.Path == nullptr || !(options.*row.More.Path)) continue;
      OpenedOutput& output = opened_.emplace_back();
      if (std::string error = row.More.Open(*(options.*row.More.Path), options, output);
          !error.empty())
        return error;
    }
    return {};
  }

  bool Any() const { return !opened_.empty(); }
  // Whether an output's place was another run's.
  bool Refused() const {
    return std::any_of(opened_.begin(), opened_.end(),
                       [](const OpenedOutput& output) { return output.Refused; });
  }

  void AddTo(HookFanOut& hooks) {
    for (OpenedOutput& output : opened_) hooks.Add(output.Writer.get());
  }

  // Finishes every output, moving it into place with `keep` and leaving the
  // names as they were without; returns the failures, one message each.
  std::vector<std::string> Finish(bool keep) {
    std::vector<std::string> failures;
    for (OpenedOutput& output : opened_) {
      if (std::string error = output.Finish(*output.Writer, keep); !error.empty())
        failures.push_back(error);
    }
    return failures;
  }

 private:
  std::vector<OpenedOutput> opened_;
};

// Why the outputs asked for cannot be made (a --frames folder holding frames,
// say), before anything is created; empty when they can.
std::string CheckOutputs(const RecordOptions& options) {
  for (const RecordOption& row : RecordOptionRows()) {
    if (row.More.Check == nullptr || !(options.*row.More.Path)) continue;
    if (std::string problem = row.More.Check(*(options.*row.More.Path), options); !problem.empty())
      return problem;
  }
  return {};
}

void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kProgramName, message.c_str());
}

struct RunEnd {
  int Status;             // the program's, 124 at the limit, 130 or 143 for a signal
  bool Failed;            // the program ended with a failure of its own
  std::string Explained;  // the host's line on that failure
};

RunEnd RunMachine(const RecordOptions& options, HostHooks& hooks, StretchGate* gate,
                  const Program& program) {
  Machine machine(options.Machine, &hooks);
  if (gate != nullptr) gate->Attach(&machine);
  for (Time at : options.KeyPresses) machine.ScheduleKey(at, kKeyAtCode);
  try {
    const RunResult result = machine.Run(program);
    HandOverLastScreen(machine);
    if (result.Stopped || result.ExitCode == 0) return {result.ExitCode, false, {}};
    return {result.ExitCode, true,
            ExplainFailedRun(result.ExitCode, machine.Files(), options.Machine)};
  } catch (const RunInterrupted& stop) {
    return {exit_codes::ForSignal(stop.Signal), false, {}};
  }
}

// The machine time the run is expected to take, for the progress line: to the
// limit or the stretch's end given, or to about the end of the show after the first key press;
// else, where the line shows (a terminal), to where a walk of the song
// without output ends, which costs a small share of the recording.
std::optional<Time> ExpectedLength(const RecordOptions& options, const Program& program,
                                   std::FILE* err) {
  std::optional<Time> length;
  if (options.LimitGiven || options.To) length = options.Machine.StopAt;
  if (!options.KeyPresses.empty()) {
    const Time after_key =
        *std::min_element(options.KeyPresses.begin(), options.KeyPresses.end()) + kClosingAfterKey;
    if (!length || after_key < *length) length = after_key;
  }
  if (!length && isatty(fileno(err)) == 1) {
    const SongMap map = WalkSong(options.Machine, program, [] { return SongPosition{}; }, {});
    if (map.Ends) length = map.End;  // a song that runs to the limit leaves the share unknown
  }
  return length;
}

// Runs the program with the outputs open; returns the exit status. What was
// recorded is kept when the run ends well, at the limit or on a signal; a
// run the program ends with a failure (a missing file, say) keeps nothing.
int Record(const RecordOptions& options, RecordOutputs& outputs, const Program& program,
           std::FILE* out, std::FILE* err) {
  ConsoleWriter console(out);
  InterruptOnSignal interrupt;
  ProgressLine progress(err, ExpectedLength(options, program, err));
  HookFanOut hooks, recorded;
  outputs.AddTo(recorded);
  // --calm holds pictures back on their way to the outputs; a stretch lets
  // through only what falls inside it.
  CalmPictures calm(recorded, options.Calm);
  HostHooks& written = options.Calm ? static_cast<HostHooks&>(calm) : recorded;
  std::unique_ptr<StretchGate> gate;
  hooks.Add(&progress);  // before the console: the line is gone before the show's text comes
  hooks.Add(&console);
  if (options.Stretch()) {
    gate = std::make_unique<StretchGate>(written, options.From.value_or(0),
                                         options.To.value_or(kNever));
    hooks.Add(gate.get());
  } else {
    hooks.Add(&written);
  }
  hooks.Add(&interrupt);
  RunEnd end = RunMachine(options, hooks, gate.get(), program);
  progress.Clear();
  // The end of the stretch asked for is the end of a run that went well.
  const bool cut_at_to = options.To && options.Machine.StopAt == *options.To;
  if (end.Status == kStoppedExitCode && cut_at_to) end.Status = 0;
  if (gate && !gate->Arrived() && !end.Failed)
    Report(err, "the run ended before --from, so the outputs hold nothing");
  std::vector<std::string> failures = outputs.Finish(!end.Failed);
  if (!console.Finish()) failures.push_back("cannot write the console text to standard output");
  if (!end.Explained.empty()) Report(err, end.Explained);
  if (options.Machine.CardPresent) {
    if (std::string line = SamplesPastCardMemory(options.Machine.CardMemoryKib); !line.empty())
      Report(err, line);
  }
  for (const std::string& failure : failures) Report(err, failure);
  if (end.Status == kStoppedExitCode && !options.LimitGiven && !cut_at_to) {
    Report(err, "stopped at " + std::to_string(kDefaultRunLimit / kSecond) +
                    " seconds of machine time, the default limit (the song may never end); "
                    "--max-seconds sets another");
  }
  if (end.Failed && outputs.Any()) Report(err, "the show failed, so no output was written");
  return failures.empty() ? end.Status : exit_codes::kWriteFailed;
}

// The moment the song first reaches `position`, from a walk of the run
// ahead of time; empty, after saying why, when it never does.
std::optional<Time> TimeOfPosition(const SongMap& map, SongPosition position, const char* option,
                                   std::FILE* err) {
  std::optional<Time> at = map.TimeOf(position);
  if (!at) {
    Report(err, std::string(option) + ": the run never reaches " + PositionText(position) +
                    " (it ends at " + ClockText(map.End) + ")");
    return std::nullopt;
  }
  char seconds[48];  // exact: a stretch given by these seconds is the same stretch
  std::snprintf(seconds, sizeof seconds, "%lld.%012lld", static_cast<long long>(*at / kSecond),
                static_cast<long long>(*at % kSecond));
  Report(err, std::string(option) + ": " + PositionText(position) + " comes at " + seconds +
                  " s of machine time");
  return at;
}

// Turns --from-order and --to-order into machine times and cuts the run at
// --to. False after a message when the stretch cannot be recorded.
bool PlaceStretch(RecordOptions& options, const Program& program, const PositionReader& position,
                  std::FILE* err) {
  if (options.FromOrder || options.ToOrder) {
    if (!position) {
      Report(err, "--from-order and --to-order need the show's player position");
      return false;
    }
    std::vector<KeyPress> keys;
    for (Time at : options.KeyPresses) keys.push_back({at, kKeyAtCode});
    const SongMap map = WalkSong(options.Machine, program, position, keys);
    if (options.FromOrder &&
        !(options.From = TimeOfPosition(map, *options.FromOrder, "--from-order", err)))
      return false;
    if (options.ToOrder && !(options.To = TimeOfPosition(map, *options.ToOrder, "--to-order", err)))
      return false;
    if (options.From && options.To && *options.From >= *options.To) {
      Report(err, "the stretch ends before it begins");
      return false;
    }
  }
  if (options.To) options.Machine.StopAt = std::min(options.Machine.StopAt, *options.To);
  return true;
}

}  // namespace

int RecorderMain(std::span<const char* const> args, const Program& program, std::FILE* out,
                 std::FILE* err, const std::optional<std::filesystem::path>& default_show,
                 const PositionReader& position) {
  CommandLine line = ParseRecordOptions(args, default_show);
  if (std::optional<int> status =
          AnswerCommandLine(line.Parsed(), kProgramName, RecordHelpText(default_show), out, err))
    return *status;
  if (!PlaceStretch(line.Options, program, position, err)) return exit_codes::kUsage;
  if (std::string problem = CheckOutputs(line.Options); !problem.empty()) {
    Report(err, problem);
    return exit_codes::kUsage;
  }
  for (const std::string& warning : ShowFileWarnings(line.Options.Files)) Report(err, warning);
  // Caught from before the first output is made, so that a signal at any
  // moment ends the run through the outputs' own clearing up.
  StopSignals signals;
  StopPoint("outputs");
  RecordOutputs outputs;
  if (std::string error = outputs.Open(line.Options); !error.empty()) {
    Report(err, error);
    return outputs.Refused() ? exit_codes::kUsage : exit_codes::kCannotCreate;
  }
  StopPoint("recording");
  // Stopped before anything was recorded: every name stays as it was.
  if (const int signal = StopSignals::Caught(); signal != 0) {
    outputs.Finish(false);
    return exit_codes::ForSignal(signal);
  }
  return Record(line.Options, outputs, program, out, err);
}
