#include "hosts/window/window_host.h"

#include <functional>
#include <memory>
#include <string>

#include "hosts/common/card_collector.h"
#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/last_screen.h"
#include "hosts/common/show_files.h"
#include "hosts/common/stop_signals.h"
#include "hosts/window/real_time/clock_watch.h"
#include "hosts/window/real_time/sound_producer.h"
#include "hosts/window/real_time/steered_clock.h"
#include "hosts/window/real_time_pacer.h"
#include "hosts/window/sdl_library.h"
#include "hosts/window/sound_device.h"
#include "hosts/window/terminal_input.h"
#include "hosts/window/window_display.h"
#include "hosts/window/window_input.h"
#include "support/exit_codes.h"

namespace {

constexpr const char* kProgramName = "quarrytone";

void Say(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kProgramName, message.c_str());
}

// The window or the audio device (`Output::Open`) on its SDL subsystem, or
// null after saying once, as "no `what` (SDL's reason); `instead`", why not.
template <typename Output>
std::unique_ptr<Output> OpenOn(uint32_t subsystem_flag, std::unique_ptr<SdlSubsystem>& subsystem,
                               std::FILE* err, const char* what, const char* instead) {
  std::unique_ptr<Output> output;
  std::string error = SdlSubsystem::Start(subsystem_flag, subsystem);
  if (error.empty()) error = Output::Open(output);
  if (!error.empty()) {
    subsystem.reset();
    Say(err, std::string("no ") + what + " (" + error + "); " + instead);
  }
  return output;
}

constexpr const char* kWindowTitle = "Quarrytone";

double Ms(double frames, double rate) { return frames * 1000.0 / rate; }
double Ms(Time t) { return static_cast<double>(t) / kMillisecond; }

void ReportFigures(std::FILE* err, const WindowDisplay* display, const SoundDevice* sound,
                   const SoundProducer* producer, const ClockWatch& watch) {
  std::fprintf(err, "%s: machine clock at most %.1f ms behind and %.1f ms ahead of the wall\n",
               kProgramName, Ms(watch.MostBehind()), Ms(watch.MostAhead()));
  if (display != nullptr) {
    const WindowDisplay::Figures& f = display->Report();
    std::fprintf(err,
                 "%s: frames %llu handed over, %llu changed, %llu drawn; longest draw %.1f ms "
                 "(frame %llu)\n",
                 kProgramName, static_cast<unsigned long long>(f.Handed),
                 static_cast<unsigned long long>(f.Changed),
                 static_cast<unsigned long long>(f.Presented), f.LongestPresentMs,
                 static_cast<unsigned long long>(f.LongestPresentFrame));
  }
  if (sound == nullptr) return;
  const SoundProducer::Figures& f = producer->Report();
  const double rate = sound->Rate();
  const double buffer = Ms(static_cast<double>(sound->BufferFrames()), rate);
  std::fprintf(err,
               "%s: sound at %.0f Hz, device buffer %.1f ms; latency %.1f to %.1f ms, mean "
               "%.1f ms; %llu under-runs, %llu card frames dropped; resampled %+.3f%% to %+.3f%%, "
               "paced %+.3f%% to %+.3f%%\n",
               kProgramName, rate, buffer, Ms(static_cast<double>(f.FillMin), rate) + buffer,
               Ms(static_cast<double>(f.FillMax), rate) + buffer, Ms(f.FillMean, rate) + buffer,
               static_cast<unsigned long long>(sound->Consumer().Underruns()),
               static_cast<unsigned long long>(f.DroppedFrames), 100 * f.Least.Resample,
               100 * f.Most.Resample, 100 * f.Least.Pace, 100 * f.Most.Pace);
}

// The window's title: the program's position once a second of machine time,
// and whether the show is paused.
class WindowTitle : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  WindowTitle(WindowDisplay* display, std::function<std::string()> position)
      : display_(display), position_(std::move(position)) {}

  void Pace(Time now) override {
    if (now / kSecond == shown_second_) return;
    shown_second_ = now / kSecond;
    Show();
  }
  void Paused(bool paused) {
    paused_ = paused;
    Show();
  }

 private:
  void Show() {
    if (display_ == nullptr || !position_) return;
    std::string title = std::string(kWindowTitle) + " \u2014 " + position_();
    if (paused_) title += " (paused)";
    SDL_SetWindowTitle(display_->Window(), title.c_str());
  }

  WindowDisplay* display_;
  std::function<std::string()> position_;
  Time shown_second_ = -1;
  bool paused_ = false;
};

}  // namespace

int WindowMain(const Program& program, const WindowOptions& options,
               const WindowHostSettings& settings) {
  ConsoleWriter console(settings.Out);
  TerminalMode terminal(settings.TerminalFd);
  StopSignals signals;  // after the terminal's: a second signal restores it and ends the program
  SdlLibrary sdl;
  std::unique_ptr<SdlSubsystem> video, audio;
  std::unique_ptr<WindowDisplay> display = OpenOn<WindowDisplay>(
      SDL_INIT_VIDEO, video, settings.Err, "display", "running in real time without a window");
  std::unique_ptr<SoundDevice> sound =
      OpenOn<SoundDevice>(SDL_INIT_AUDIO, audio, settings.Err, "audio device", "running silent");
  if (display && options.FullScreen) display->ToggleFullScreen();

  Machine* machine = nullptr;
  SteadyWallClock clock;
  SteeredClock paced(clock);  // the wall clock, bent where the audio device's runs off
  WindowInput input(clock, display.get(), terminal.Active() ? settings.TerminalFd : -1,
                    [&machine](uint16_t key) { machine->PressKey(key); });
  RealTimePacer pacer(paced, &input);
  ClockWatch watch(clock);
  CardCollector collector;
  WindowTitle title(display.get(), settings.Position);
  InterruptOnSignal interrupt;
  input.OnPause([&](bool paused) {
    if (sound) sound->Pause(paused);
    title.Paused(paused);
  });
  std::unique_ptr<SoundProducer> producer;
  HookFanOut hooks;
  hooks.Add(&console);
  if (display) hooks.Add(display.get());
  if (sound) {
    producer = std::make_unique<SoundProducer>(sound->Ring(), sound->Rate(), sound->TargetFrames(),
                                               &paced);
    hooks.Add(&collector);  // before the pacer: what is due goes out before it sleeps
    hooks.Add(producer.get());
  }
  hooks.Add(&pacer);
  hooks.Add(&watch);
  hooks.Add(&title);
  hooks.Add(&interrupt);

  MachineConfig config;
  config.StandIns = StandInsFor(options.Files, ".", settings.DefaultShow);
  Machine pc(config, &hooks);
  machine = &pc;
  collector.Attach(&pc);
  if (sound) sound->Start();
  int status = 0;
  bool ended = false;  // by the program, not by the viewer or a signal
  try {
    status = pc.Run(program).ExitCode;
    ended = true;
  } catch (const WindowClosed&) {
    status = 0;  // closing the window is the viewer's way to stop: not a failure
  } catch (const RunInterrupted& stop) {
    status = exit_codes::ForSignal(stop.Signal);
  }
  if (ended) {
    HandOverLastScreen(pc);
    console.Finish();
    if (std::string line = ExplainFailedRun(status, pc.Files(), config); !line.empty())
      Say(settings.Err, line);
    if (display && settings.HoldLastScreen && !input.WaitForKeyOrClose() &&
        StopSignals::Caught() != 0)
      status = exit_codes::ForSignal(StopSignals::Caught());
  }
  console.Finish();
  if (settings.Figures)
    ReportFigures(settings.Err, display.get(), sound.get(), producer.get(), watch);
  return status;
}

int WindowProgram(std::span<const char* const> args, const Program& program,
                  const WindowHostSettings& settings) {
  const WindowCommandLine line = ParseWindowOptions(args);
  if (std::optional<int> status =
          AnswerCommandLine(line.Parsed(), kProgramName, WindowHelpText(settings.DefaultShow),
                            settings.Out, settings.Err))
    return *status;
  return WindowMain(program, line.Options, settings);
}
