#include "hosts/record/recorder.h"

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/record/child_process.h"
#include "hosts/record/exit_codes.h"
#include "hosts/record/frame_writer.h"
#include "hosts/record/record_options.h"
#include "hosts/record/trace_writer.h"
#include "hosts/record/video_writer.h"
#include "hosts/record/wav_writer.h"

namespace {

constexpr const char* kProgramName = "quarrytone-record";

// The files the options ask for, opened before the run and finished after it.
class RecordOutputs {
 public:
  // Returns empty or the message for the first output that cannot be created.
  std::string Open(const RecordOptions& options) {
    std::string error;
    if (options.Wav) error = Make(wav_)->Open(*options.Wav);
    if (error.empty() && options.Frames) error = Make(frames_)->Open(*options.Frames);
    if (error.empty() && options.Trace) error = Make(trace_)->Open(*options.Trace);
    if (error.empty() && options.Video) {
      error = Make(video_)->Open(*options.Video, options.Machine.CardPresent);
    }
    return error;
  }

  void AddTo(HookFanOut& hooks) {
    for (HostHooks* h :
         std::initializer_list<HostHooks*>{wav_.get(), frames_.get(), trace_.get(), video_.get()}) {
      if (h != nullptr) hooks.Add(h);
    }
  }

  // Finishes every output; returns the failures, one message each.
  std::vector<std::string> Finish() {
    std::vector<std::string> failures;
    auto finish = [&failures](auto& writer) {
      if (!writer) return;
      if (std::string error = writer->Finish(); !error.empty()) failures.push_back(error);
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
};

void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kProgramName, message.c_str());
}

// Runs the program with the outputs open; returns the exit status.
int Record(const RecordOptions& options, RecordOutputs& outputs, const Program& program,
           std::FILE* out, std::FILE* err) {
  ConsoleWriter console(out);
  HookFanOut hooks;
  hooks.Add(&console);
  outputs.AddTo(hooks);
  Machine machine(options.Machine, &hooks);
  for (Time at : options.KeyPresses) machine.ScheduleKey(at, kKeyAtCode);
  RunResult result = machine.Run(program);
  std::vector<std::string> failures = outputs.Finish();
  if (!console.Finish()) failures.push_back("cannot write the console text to standard output");
  for (const std::string& failure : failures) Report(err, failure);
  return failures.empty() ? result.ExitCode : exit_codes::kWriteFailed;
}

}  // namespace

int RecorderMain(std::span<const char* const> args, const Program& program, std::FILE* out,
                 std::FILE* err) {
  CommandLine line = ParseRecordOptions(args);
  switch (line.Action) {
    case CommandLineAction::kHelp:
      std::fputs(RecordHelpText().c_str(), out);
      return 0;
    case CommandLineAction::kVersion:
      std::fputs(RecordVersionText().c_str(), out);
      return 0;
    case CommandLineAction::kBadUsage:
      Report(err, line.Message);
      return exit_codes::kUsage;
    case CommandLineAction::kRun:
      break;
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
