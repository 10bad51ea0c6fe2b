// The window program in-process, on SDL's dummy video driver and its disk
// audio driver (its dummy audio driver crashes on closing): no display or
// sound card needed. Each program below pushes the events a viewer would cause.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/common/captured_stream.h"
#include "hosts/common/stop_signals.h"
#include "hosts/window/real_time/wall_clock.h"
#include "hosts/window/window_input.h"
#include "platform/platform.h"

namespace {

class Drivers {
 public:
  Drivers(const char* video, const char* audio) {
    setenv("SDL_VIDEODRIVER", video, 1);
    setenv("SDL_AUDIODRIVER", audio, 1);
    setenv("SDL_DISKAUDIOFILE", sound_.c_str(), 1);
  }
  ~Drivers() {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(sound_);
  }

 private:
  std::filesystem::path sound_ =
      std::filesystem::temp_directory_path() / ("quarrytone-sound-" + std::to_string(getpid()));
};

struct HostRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

HostRun RunHost(void (*main)(), bool hold = false) {
  CapturedStream out, err;
  WindowHostSettings settings;
  settings.HoldLastScreen = hold;
  settings.TerminalFd = -1;
  settings.Out = out.File();
  settings.Err = err.File();
  HostRun run;
  run.Status = WindowMain(Program{nullptr, main}, WindowOptions{}, settings);
  run.Out = out.Text();
  run.Err = err.Text();
  return run;
}

void Push(const SDL_Event& event) {
  SDL_Event copy = event;
  ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

void PushKey(SDL_Scancode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  Push(event);
}

// Waits, a few seconds at most, for a key; exits 7 when one came, 9 if not.
[[noreturn]] void ExitOnKey() {
  for (int ms = 0; ms < 3000; ms += 5) {
    if (KeyWaiting()) ProcessExit(7);
    DelayMilliseconds(5);
  }
  ProcessExit(9);
}

void PressF11ThenA() {
  PushKey(SDL_SCANCODE_F11);  // the window's own: full screen, no key for the PC
  for (int i = 0; i < 20; ++i) {
    if (KeyWaiting()) ProcessExit(8);
    DelayMilliseconds(5);
  }
  PushKey(SDL_SCANCODE_A);
  ExitOnKey();
}

TEST(WindowHost, AKeyInTheWindowReachesTheKeyboardBuffer) {
  Drivers drivers("dummy", "disk");
  const HostRun run = RunHost(PressF11ThenA);
  EXPECT_EQ(run.Status, 7);
  EXPECT_EQ(run.Err.find("quarrytone:"), std::string::npos) << run.Err;
}

// Exits 0 when DOS opens the module, else with DOS's error number.
[[noreturn]] void OpenTheModule() {
  FileHandle handle;
  const uint16_t error = FileOpenRead("SPEED-UP.S3M", &handle);
  if (error == 0) FileClose(handle);
  ProcessExit(static_cast<uint8_t>(error));
}

// Started from a folder without the show, the window takes the default
// show's file; without a default show DOS finds no file (2).
TEST(WindowHost, TakesTheDefaultShowsFileMissingHere) {
  Drivers drivers("dummy", "disk");
  const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     ("quarrytone-window-show-" + std::to_string(getpid()));
  const std::filesystem::path show = base / "show", empty = base / "empty";
  std::filesystem::create_directories(show);
  std::filesystem::create_directories(empty);
  std::fclose(std::fopen((show / "speed-up.s3m").c_str(), "wb"));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(empty);
  for (const bool with_default : {true, false}) {
    CapturedStream out, err;
    WindowHostSettings settings;
    settings.HoldLastScreen = false;
    settings.TerminalFd = -1;
    settings.Out = out.File();
    settings.Err = err.File();
    if (with_default) settings.DefaultShow = show;
    EXPECT_EQ(WindowMain(Program{nullptr, OpenTheModule}, WindowOptions{}, settings),
              with_default ? 0 : 2)
        << err.Text();
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(base);
}

bool reached_the_end = false;

void CloseTheWindow() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(event);
  const uint8_t text[] = {'o', 'n', '\r', '\n'};
  ConsoleWrite(text, sizeof text);
  for (int i = 0; i < 600; ++i) DelayMilliseconds(5);
  reached_the_end = true;
  ProcessExit(9);
}

TEST(WindowHost, ClosingTheWindowEndsTheRunAtOnce) {
  Drivers drivers("dummy", "disk");
  reached_the_end = false;
  const HostRun run = RunHost(CloseTheWindow);
  EXPECT_EQ(run.Status, 0);
  EXPECT_FALSE(reached_the_end);
  EXPECT_EQ(run.Out, "on\n");
}

void SayHiAndExit() {
  const uint8_t text[] = {'H', 'I', '\r', '\n'};
  ConsoleWrite(text, sizeof text);
  DelayMilliseconds(20);
  ProcessExit(3);
}

TEST(WindowHost, WithoutDisplayOrAudioItRunsAndSaysSoOnce) {
  Drivers drivers("no-such-video", "no-such-audio");
  const HostRun run = RunHost(SayHiAndExit);
  EXPECT_EQ(run.Status, 3);
  EXPECT_EQ(run.Out, "HI\n");
  const std::string& err = run.Err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("quarrytone: no display ("), std::string::npos) << err;
  EXPECT_NE(err.find("running in real time without a window\n"), std::string::npos) << err;
  EXPECT_NE(err.find("quarrytone: no audio device ("), std::string::npos) << err;
  EXPECT_NE(err.find("running silent\n"), std::string::npos) << err;
}

// The last screen stays until a key: one already waiting ends the hold.
void PushAKeyAndExit() {
  PushKey(SDL_SCANCODE_A);
  ProcessExit(4);
}

TEST(WindowHost, TheLastScreenStaysUntilAKey) {
  Drivers drivers("dummy", "disk");
  const HostRun run = RunHost(PushAKeyAndExit, true);
  EXPECT_EQ(run.Status, 4);
}

void SignalAndWait() {
  StopSignals::Pretend(SIGTERM);
  for (int i = 0; i < 600; ++i) DelayMilliseconds(5);
  ProcessExit(9);
}

TEST(WindowHost, SigtermEndsTheRunWith143) {
  Drivers drivers("dummy", "disk");
  const HostRun run = RunHost(SignalAndWait, true);
  EXPECT_EQ(run.Status, 143);
}

TEST(WindowProgram, HelpVersionAndBadUsageStartNoShow) {
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Out, Err;
  };
  const Case cases[] = {
      {{"--version"}, 0, VersionLine("quarrytone") + "\n", ""},
      {{"--bogus"}, 64, "", "quarrytone: unknown option '--bogus' (see --help)\n"},
      {{"song.s3m"},
       64,
       "",
       "quarrytone: unexpected argument 'song.s3m' (quarrytone takes options only; see --help)\n"},
      {{"--module"}, 64, "", "quarrytone: --module needs a value (FILE)\n"},
  };
  for (const Case& c : cases) {
    CapturedStream out, err;
    WindowHostSettings settings;
    settings.Out = out.File();
    settings.Err = err.File();
    const std::vector<const char*> args = ArgumentPointers(c.Args);
    EXPECT_EQ(WindowProgram(args, Program{nullptr, [] { ProcessExit(99); }}, settings), c.Status);
    EXPECT_EQ(out.Text(), c.Out);
    EXPECT_EQ(err.Text(), c.Err);
  }
  CapturedStream out;
  WindowHostSettings settings;
  settings.Out = out.File();
  const char* help[] = {"--help"};
  EXPECT_EQ(WindowProgram(help, Program{nullptr, [] { ProcessExit(99); }}, settings), 0);
  for (const char* fact : {"--module FILE", "--pictures FILE", "--full-screen", "Pause", "F11",
                           "flashes", "130", "143"})
    EXPECT_NE(out.Text().find(fact), std::string::npos) << fact;
}

// Without a window the terminal alone wakes the machine: a byte typed there is
// a key, and the wait ends at once.
TEST(WindowInput, AByteFromTheTerminalIsAKeyAndEndsTheWait) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<uint16_t> keys;
  SteadyWallClock clock;
  WindowInput input(clock, nullptr, ends[0], [&keys](uint16_t key) { keys.push_back(key); });
  ASSERT_EQ(write(ends[1], "a", 1), 1);
  EXPECT_TRUE(input.WaitFor(60 * kSecond));
  EXPECT_EQ(keys, std::vector<uint16_t>{0x1E61});
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
