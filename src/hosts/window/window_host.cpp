#include "hosts/window/window_host.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/card_collector.h"
#include "hosts/common/card_fit.h"
#include "hosts/common/console_once.h"
#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/last_screen.h"
#include "hosts/common/show_files.h"
#include "hosts/common/song_map.h"
#include "hosts/common/stop_signals.h"
#include "hosts/common/stretch_gate.h"
#include "hosts/window/real_time/clock_watch.h"
#include "hosts/window/real_time/sound_producer.h"
#include "hosts/window/real_time/steered_clock.h"
#include "hosts/window/real_time_pacer.h"
#include "hosts/window/screen_keeper.h"
#include "hosts/window/sdl_library.h"
#include "hosts/window/sound_device.h"
#include "hosts/window/terminal_input.h"
#include "hosts/window/window_controls.h"
#include "hosts/window/window_display.h"
#include "hosts/window/window_input.h"
#include "hosts/window/window_title.h"
#include "support/exit_codes.h"

namespace {

constexpr const char* kProgramName = "quarrytone";
// How far ahead the song is walked for its length: past this it loops.
constexpr Time kLongestWalk = 15 * 60 * kSecond;

void Say(std::FILE* err, const std::string& message) {
  std::fprintf(err, "%s: %s\n", kProgramName, message.c_str());
}

// The window or the audio device (`Output::Open`) on its SDL subsystem, or
// null after saying once, as "no `what` (SDL's reason); `instead`", why not.
template <typename Output>
std::unique_ptr<Output> OpenOn(uint32_t subsystem_flag, std::unique_ptr<SdlSubsystem>& subsystem,
                               std::FILE* err, const char* what, const char* instead) {
  // On success the caller holds both objects and must destroy the output before its subsystem. If
  // either step fails, the subsystem is shut down again here, so a null output leaves none
  // running.
  std::unique_ptr<Output> output;
  std::string error = SdlSubsystem::Start(subsystem_flag, subsystem);
  if (error.empty()) error = Output::Open(output);
  if (!error.empty()) {
    subsystem.reset();
    Say(err, std::string("no ") + what + " (" + error + "); " + instead);
  }
  return output;
}

// Frames at a rate to milliseconds: 480 frames at 48000 Hz are 480 * 1000 / 48000 = 10 ms.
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
               "%.1f ms; %llu under-runs; card frames left out for a full ring: %llu with sound, "
               "%llu of silence; resampled %+.3f%% to %+.3f%%, "
               "paced %+.3f%% to %+.3f%%\n",
               kProgramName, rate, buffer, Ms(static_cast<double>(f.FillMin), rate) + buffer,
               Ms(static_cast<double>(f.FillMax), rate) + buffer, Ms(f.FillMean, rate) + buffer,
               static_cast<unsigned long long>(sound->Consumer().Underruns()),
               static_cast<unsigned long long>(f.DroppedFrames),
               static_cast<unsigned long long>(f.DroppedSilentFrames), 100 * f.Least.Resample,
               100 * f.Most.Resample, 100 * f.Least.Pace, 100 * f.Most.Pace);
}

// The window's title: the program's position once a second of machine time,
// and whether the show is paused.
class WindowTitle : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  WindowTitle(WindowDisplay* display, std::function<std::string()> position, std::string total)
      : display_(display), position_(std::move(position)), total_(std::move(total)) {}

  void Pace(Time now) override {
    if (now / kSecond == shown_second_) return;
    shown_second_ = now / kSecond;
    Show();
  }
  // A new run (after a seek) shows its position at once.
  void Restart() { shown_second_ = -1; }
  void Paused(bool paused) {
    paused_ = paused;
    Show();
  }

 private:
  void Show() {
    if (display_ == nullptr || !position_) return;
    const std::string where =
        position_() + ", " + ClockText(shown_second_ * kSecond, false) + " of " + total_;
    SDL_SetWindowTitle(display_->Window(), WindowTitleText(where, paused_).c_str());
  }

  WindowDisplay* display_;
  std::function<std::string()> position_;
  std::string total_;
  Time shown_second_ = -1;
  bool paused_ = false;
};

// How one run of the show ended.
struct ShowRun {
  int Status = 0;
  bool Ended = false;                  // by the program, not by the viewer or a signal
  std::optional<std::string> Dropped;  // a file dropped onto the window
};

struct WindowOutputs {
  ConsoleWriter& Console;
  WindowDisplay* Display;
  SoundDevice* Sound;
  WindowInput& Input;
};

// What lasts across the runs a seek makes: the show's keys of the run being
// watched, the song's map, the pictures' way to the display, the captures.
struct WatchedRun {
  explicit WatchedRun(ConsoleWriter& console) : Console(console) {}
  std::vector<KeyPress> History;
  SongMap Map;
  ConsoleOnce Console;
  CalmPictures* Calm = nullptr;  // before the display, null without one
  SoundCapture Recording;
  std::vector<double> SeekMs;  // how long each seek took, for the figures
};

// The song walked ahead of time, for the title's total and the seek keys;
// empty where the host cannot read the player's position.
SongMap MapSong(const MachineConfig& config, const Program& program, const PositionReader& read) {
  if (!read) return {};
  MachineConfig walk = config;
  walk.StopAt = kLongestWalk;
  return WalkSong(walk, program, read, {});
}

std::string TotalText(const SongMap& map) {
  if (map.Changes.empty()) return "?";
  return map.Ends ? ClockText(map.End, false)
                  : "more than " + ClockText(map.End, false) + " (the song loops)";
}

// One run of the show, with what a new run starts afresh: the machine with
// its clock from zero, and the hooks that follow that clock. The display, the
// sound device and the input stay from run to run.
ShowRun RunShow(const Program& program, const ShowFiles& files, WindowOutputs outputs,
                const WindowHostSettings& settings, SteadyWallClock& clock, Machine*& machine,
                WatchedRun& steering) {
  MachineConfig config;
  config.StandIns = StandInsFor(files, ".", settings.DefaultShow);
  steering.Map = MapSong(config, program, settings.ReadPosition);
  steering.History.clear();
  steering.Console.Forget();
  SteeredClock paced(clock);  // the wall clock, bent where the audio device's runs off
  RealTimePacer pacer(paced, &outputs.Input);
  ClockWatch watch(clock);
  CardCollector collector;
  WindowTitle title(outputs.Display, settings.Position, TotalText(steering.Map));
  InterruptOnSignal interrupt;
  SoundDevice* sound = outputs.Sound;
  outputs.Input.OnPause([&](bool paused) {
    if (sound) sound->Pause(paused);
    title.Paused(paused);
  });
  std::unique_ptr<SoundProducer> producer;
  // What the viewer sees and hears, from the moment a seek's run reaches its
  // target on.
  HookFanOut live;
  if (steering.Calm != nullptr) live.Add(steering.Calm);
  live.Add(&steering.Recording);
  if (sound) {
    producer = std::make_unique<SoundProducer>(sound->Ring(), sound->Rate(), sound->TargetFrames(),
                                               &paced);
    live.Add(&collector);  // before the pacer: what is due goes out before it sleeps
    live.Add(producer.get());
  }
  live.Add(&pacer);
  live.Add(&watch);
  live.Add(&title);
  StretchGate gate(live, 0);
  Time seek_began = 0;
  gate.OnArrival([&](Time) {
    if (seek_began != 0)
      steering.SeekMs.push_back(static_cast<double>(clock.Now() - seek_began) / kMillisecond);
    seek_began = 0;
  });
  HookFanOut hooks;
  hooks.Add(&steering.Console);
  hooks.Add(&gate);
  hooks.Add(&interrupt);

  if (sound) sound->Start();
  ShowRun run;
  for (Time target = 0;;) {
    Machine pc(config, &hooks);
    machine = &pc;
    gate.Restart(target);
    gate.Attach(&pc);
    steering.Console.Restart();
    title.Restart();
    pacer.Reanchor();
    const bool was_paused = outputs.Input.Paused();
    outputs.Input.NewRun();
    if (was_paused && sound) sound->Pause(false);
    collector.Attach(&pc);
    // The keys before the target are the run's history; those after it have
    // not come yet.
    std::erase_if(steering.History, [target](const KeyPress& key) { return key.At >= target; });
    for (const KeyPress& key : steering.History) pc.ScheduleKey(key.At, key.Code);
    bool seeking = false;
    try {
      run.Status = pc.Run(program).ExitCode;
      run.Ended = true;
      HandOverLastScreen(pc);
      outputs.Console.Finish();
      if (std::string line = ExplainFailedRun(run.Status, pc.Files(), config); !line.empty())
        Say(settings.Err, line);
      if (outputs.Display && settings.HoldLastScreen && !outputs.Input.WaitForKeyOrClose() &&
          StopSignals::Caught() != 0)
        run.Status = exit_codes::ForSignal(StopSignals::Caught());
    } catch (const SeekRequested& seek) {
      target = seek.At;
      seek_began = clock.Now();
      run.Ended = false;
      seeking = true;
    } catch (const QuitAtOnce&) {
      run.Status = 0;  // the viewer's way to stop, like closing the window
    } catch (const WindowClosed&) {
      run.Status = 0;  // closing the window is the viewer's way to stop: not a failure
    } catch (const RunInterrupted& stop) {
      run.Status = exit_codes::ForSignal(stop.Signal);
    } catch (const FileDropped& drop) {
      run.Dropped = drop.Path;
    }
    machine = nullptr;
    if (!seeking) break;
  }
  if (!run.Dropped) {
    if (std::string line = SamplesPastCardMemory(config.CardMemoryKib); !line.empty())
      Say(settings.Err, line);
  }
  outputs.Input.OnPause(nullptr);  // it names this run's title
  outputs.Console.Finish();
  if (settings.Figures && !run.Dropped) {
    ReportFigures(settings.Err, outputs.Display, sound, producer.get(), watch);
    for (double ms : steering.SeekMs)
      std::fprintf(settings.Err, "%s: a seek took %.0f ms\n", kProgramName, ms);
  }
  return run;
}

void WarnAbout(const ShowFiles& files, std::FILE* err) {
  for (const std::string& line : ShowFileWarnings(files)) Say(err, line);
}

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
  WatchedRun steering(console);
  SteadyWallClock clock;
  WindowInput input(clock, display.get(), terminal.Active() ? settings.TerminalFd : -1,
                    [&machine, &steering](uint16_t key) {
                      if (!machine) return;
                      steering.History.push_back({machine->Now(), key});
                      machine->PressKey(key);
                    });
  std::unique_ptr<ScreenKeeper> screen;
  std::unique_ptr<CalmPictures> calm;
  if (display) {
    screen = std::make_unique<ScreenKeeper>(*display);
    calm = std::make_unique<CalmPictures>(*screen, options.Calm);
    steering.Calm = calm.get();
  }
  WindowControls controls(
      {sound.get(), screen.get(), calm.get(), &steering.Recording, settings.Err}, steering.Map,
      CaptureFolder(options.Captures.value_or(CaptureFolder::DefaultFolder())),
      settings.Preferences);
  input.OnControl([&](KeyAction action) {
    if (machine) controls.Handle(action, machine->Now());
  });
  ShowFiles files = options.Files;
  WarnAbout(files, settings.Err);
  for (;;) {
    ShowRun run = RunShow(program, files, {console, display.get(), sound.get(), input}, settings,
                          clock, machine, steering);
    if (!run.Dropped) {
      controls.Finish();
      return run.Status;
    }
    // A dropped file takes the place of the module or of the pictures, as
    // its bytes say, whatever was in that place before.
    const bool module = LooksLikeModule(*run.Dropped);
    (module ? files.Module : files.Pictures) = *run.Dropped;
    Say(settings.Err,
        std::string("playing again with the ") + (module ? "module " : "pictures ") + *run.Dropped);
    WarnAbout(files, settings.Err);
  }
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
