#include "hosts/record/recorder.h"

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/last_screen.h"
#include "hosts/common/show_files.h"
#include "hosts/common/stop_signals.h"
#include "hosts/record/progress_line.h"
#include "hosts/record/record_options.h"
#include "support/exit_codes.h"

namespace {

constexpr const char* kProgramName = "quarrytone-record";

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
// no ffmpeg for --video), before anything is created; empty when they can.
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

RunEnd RunMachine(const RecordOptions& options, HostHooks& hooks, const Program& program) {
  Machine machine(options.Machine, &hooks);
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

// Runs the program with the outputs open; returns the exit status. What was
// recorded is kept when the run ends well, at the limit or on a signal; a
// run the program ends with a failure (a missing file, say) keeps nothing.
int Record(const RecordOptions& options, RecordOutputs& outputs, const Program& program,
           std::FILE* out, std::FILE* err) {
  StopSignals signals;
  ConsoleWriter console(out);
  InterruptOnSignal interrupt;
  ProgressLine progress(err);
  HookFanOut hooks;
  hooks.Add(&console);
  outputs.AddTo(hooks);
  hooks.Add(&interrupt);
  hooks.Add(&progress);
  const RunEnd end = RunMachine(options, hooks, program);
  progress.Clear();
  std::vector<std::string> failures = outputs.Finish(!end.Failed);
  if (!console.Finish()) failures.push_back("cannot write the console text to standard output");
  if (!end.Explained.empty()) Report(err, end.Explained);
  for (const std::string& failure : failures) Report(err, failure);
  if (end.Status == kStoppedExitCode && !options.LimitGiven) {
    Report(err, "stopped at " + std::to_string(kDefaultRunLimit / kSecond) +
                    " seconds of machine time, the default limit (the song may never end); "
                    "--max-seconds sets another");
  }
  if (end.Failed && outputs.Any()) Report(err, "the show failed, so no output was written");
  return failures.empty() ? end.Status : exit_codes::kWriteFailed;
}

}  // namespace

int RecorderMain(std::span<const char* const> args, const Program& program, std::FILE* out,
                 std::FILE* err, const std::optional<std::filesystem::path>& default_show) {
  CommandLine line = ParseRecordOptions(args, default_show);
  if (std::optional<int> status =
          AnswerCommandLine(line.Parsed(), kProgramName, RecordHelpText(default_show), out, err))
    return *status;
  if (std::string problem = CheckOutputs(line.Options); !problem.empty()) {
    Report(err, problem);
    return exit_codes::kUsage;
  }
  RecordOutputs outputs;
  if (std::string error = outputs.Open(line.Options); !error.empty()) {
    Report(err, error);
    return exit_codes::kCannotCreate;
  }
  return Record(line.Options, outputs, program, out, err);
}
