#include "hosts/record/recorder.h"

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/calm_pictures.h"
#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/last_screen.h"
#include "hosts/common/show_files.h"
#include "hosts/common/stop_signals.h"
#include "hosts/common/stretch_gate.h"
#include "hosts/record/child_process.h"
#include "hosts/record/frame_writer.h"
#include "hosts/record/progress_line.h"
#include "hosts/record/record_options.h"
#include "hosts/record/trace_writer.h"
#include "hosts/record/video_writer.h"
#include "hosts/record/wav_writer.h"
#include "support/exit_codes.h"

namespace {

constexpr const char* kProgramName = "quarrytone-record";

// The files the options ask for, opened before the run and finished after it.
class RecordOutputs {
 public:
  // Returns empty or the message for the first output that cannot be created.
  std::string Open(const RecordOptions& options) {
    std::string error;
    if (options.Wav) error = Make(wav_)->Open(*options.Wav);
    if (error.empty() && options.Frames)
      error = Make(frames_)->Open(*options.Frames, options.Overwrite);
    if (error.empty() && options.Trace) error = Make(trace_)->Open(*options.Trace);
    if (error.empty() && options.Video) {
      error = Make(video_)->Open(*options.Video, options.Machine.CardPresent);
      if (options.Stretch()) video_->ForStretch(!options.To);
    }
    return error;
  }

  bool Any() const { return wav_ || frames_ || trace_ || video_; }

  // With `calm`, the pictures pass through calm_ on their way to the frames
  // and the video.
  void AddTo(HookFanOut& hooks, bool calm) {
    for (HostHooks* h : std::initializer_list<HostHooks*>{wav_.get(), trace_.get()}) {
      if (h != nullptr) hooks.Add(h);
    }
    for (HostHooks* h : std::initializer_list<HostHooks*>{frames_.get(), video_.get()}) {
      if (h != nullptr) pictures_.Add(h);
    }
    if (!frames_ && !video_) return;
    calm_ = std::make_unique<CalmPictures>(pictures_, calm);
    hooks.Add(calm_.get());
  }

  // Finishes every output, moving it into place with `keep` and leaving the
  // names as they were without; returns the failures, one message each.
  std::vector<std::string> Finish(bool keep) {
    std::vector<std::string> failures;
    auto finish = [&failures, keep](auto& writer) {
      if (!writer) return;
      if (std::string error = writer->Finish(keep); !error.empty()) failures.push_back(error);
    };
    finish(wav_);
    finish(frames_);
    finish(trace_);
    finish(video_);
    return failures;
  }

 private:
  template <typename Writer>
  static Writer* Make(std::unique_ptr<Writer>& slot) {
    slot = std::make_unique<Writer>();
    return slot.get();
  }

  std::unique_ptr<WavWriter> wav_;
  std::unique_ptr<FrameWriter> frames_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<VideoWriter> video_;
  HookFanOut pictures_;
  std::unique_ptr<CalmPictures> calm_;
};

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

// Runs the program with the outputs open; returns the exit status. What was
// recorded is kept when the run ends well, at the limit or on a signal; a
// run the program ends with a failure (a missing file, say) keeps nothing.
int Record(const RecordOptions& options, RecordOutputs& outputs, const Program& program,
           std::FILE* out, std::FILE* err) {
  StopSignals signals;
  ConsoleWriter console(out);
  InterruptOnSignal interrupt;
  ProgressLine progress(err);
  HookFanOut hooks, recorded;
  outputs.AddTo(recorded, options.Calm);
  std::unique_ptr<StretchGate> gate;
  hooks.Add(&console);
  if (options.Stretch()) {
    gate = std::make_unique<StretchGate>(recorded, options.From.value_or(0),
                                         options.To.value_or(kNever));
    hooks.Add(gate.get());
  } else {
    hooks.Add(&recorded);
  }
  hooks.Add(&interrupt);
  hooks.Add(&progress);
  RunEnd end = RunMachine(options, hooks, gate.get(), program);
  progress.Clear();
  // The end of the stretch asked for is the end of a run that went well.
  const bool cut_at_to = options.To && options.Machine.StopAt == *options.To;
  if (end.Status == exit_codes::kStopped && cut_at_to) end.Status = 0;
  if (gate && !gate->Arrived() && !end.Failed)
    Report(err, "the run ended before --from, so the outputs hold nothing");
  std::vector<std::string> failures = outputs.Finish(!end.Failed);
  if (!console.Finish()) failures.push_back("cannot write the console text to standard output");
  if (!end.Explained.empty()) Report(err, end.Explained);
  for (const std::string& failure : failures) Report(err, failure);
  if (end.Status == exit_codes::kStopped && !options.LimitGiven && !cut_at_to) {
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
                 std::FILE* err, const PositionReader& position) {
  CommandLine line = ParseRecordOptions(args);
  if (std::optional<int> status =
          AnswerCommandLine(line.Parsed(), kProgramName, RecordHelpText(), out, err))
    return *status;
  if (!PlaceStretch(line.Options, program, position, err)) return exit_codes::kUsage;
  if (line.Options.Frames) {
    if (std::string problem =
            FrameWriter::CheckFolder(*line.Options.Frames, line.Options.Overwrite);
        !problem.empty()) {
      Report(err, problem);
      return exit_codes::kUsage;
    }
  }
  if (line.Options.Video && !FindOnPath("ffmpeg")) {
    Report(err, "--video needs ffmpeg, which is not installed (not found on PATH)");
    return exit_codes::kUsage;
  }
  RecordOutputs outputs;
  if (std::string error = outputs.Open(line.Options); !error.empty()) {
    Report(err, error);
    return exit_codes::kCannotCreate;
  }
  return Record(line.Options, outputs, program, out, err);
}
