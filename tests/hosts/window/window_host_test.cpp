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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "hosts/common/captured_stream.h"
#include "hosts/common/stop_signals.h"
#include "hosts/window/real_time/wall_clock.h"
#include "hosts/window/window_input.h"
#include "platform/platform.h"

namespace {

// Sets SDL's driver variables for the length of one test. It must be built before RunHost, because
// SDL reads them when its subsystems start.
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
    // Removing a file that does not exist is no error, which matters when the audio driver did not
    // start and wrote nothing.
    std::filesystem::remove(sound_);
  }

 private:
  // The process id keeps test processes that run side by side out of each other's file. As a
  // member initialiser it is ready before the constructor body takes its path.
  std::filesystem::path sound_ =
      std::filesystem::temp_directory_path() / ("quarrytone-sound-" + std::to_string(getpid()));
};

struct HostRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Where the runs below keep their volume and captures: never the user's own.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("quarrytone-window-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

HostRun RunHost(void (*main)(), bool hold = false) {
  CapturedStream out, err;
  WindowHostSettings settings;
  settings.Preferences = Scratch() / "settings";
  settings.HoldLastScreen = hold;
  settings.TerminalFd = -1;
  settings.Out = out.File();
  settings.Err = err.File();
  HostRun run;
  WindowOptions options;
  options.Captures = Scratch() / "captures";
  run.Status = WindowMain(Program{nullptr, main}, options, settings);
  run.Out = out.Text();
  run.Err = err.Text();
  return run;
}

void Push(const SDL_Event& event) {
  // SDL_PushEvent takes a pointer to a non-const event, hence the copy. It returns 1 on success, 0
  // when a filter dropped the event and a negative number on an error.
  SDL_Event copy = event;
  ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

void PushKey(SDL_Scancode key, uint16_t modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  event.key.keysym.mod = modifiers;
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
  // Twenty polls over 100 ms give an F11 that was wrongly passed on time to show up. Its status 8
  // stays apart from 7 for the expected key and 9 for no key.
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
  // The notices about a missing display or audio device begin with this prefix, so its absence
  // shows that neither was given.
  EXPECT_EQ(run.Err.find("quarrytone:"), std::string::npos) << run.Err;
}

// The chords that leave the run where it is, on a blue mode 13h screen;
// then a key for the show.
void PressChordsThenA() {
  BiosSetVideoMode(0x13);
  FrameBufferFill(0, 64000, 1);
  DelayMilliseconds(40);
  for (SDL_Scancode chord : {SDL_SCANCODE_H, SDL_SCANCODE_H, SDL_SCANCODE_M, SDL_SCANCODE_M,
                             SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_L, SDL_SCANCODE_L,
                             SDL_SCANCODE_S, SDL_SCANCODE_R, SDL_SCANCODE_P, SDL_SCANCODE_P})
    PushKey(chord, KMOD_LCTRL);
  for (int i = 0; i < 40; ++i) {
    if (KeyWaiting()) ProcessExit(8);
    DelayMilliseconds(5);
  }
  PushKey(SDL_SCANCODE_A);
  ExitOnKey();
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Little32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return value;
}

TEST(WindowHost, TheWindowsChordsDoTheirWorkAndNeverReachTheShow) {
  Drivers drivers("dummy", "disk");
  std::filesystem::remove_all(Scratch());
  const HostRun run = RunHost(PressChordsThenA);
  EXPECT_EQ(run.Status, 7) << "8: a chord reached the show's keyboard\n" << run.Err;
  EXPECT_NE(run.Err.find("calm mode on"), std::string::npos) << run.Err;
  // The picture at its source size, and the sound recording still going as
  // the program ended: a WAV whose header counts what is in it.
  const std::string png = Bytes(Scratch() / "captures" / "quarrytone-0001.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8));  // 320x200
  const std::string wav = Bytes(Scratch() / "captures" / "quarrytone-0002.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Little32(wav, 40), wav.size() - 44);
  EXPECT_EQ(Little32(wav, 4), wav.size() - 8);
  // Muted and back, up (already at the top) and down: remembered.
  EXPECT_EQ(Bytes(Scratch() / "settings"), "volume=0.9\nmuted=no\n");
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

// A program is a plain function pointer and can capture nothing, so it reports back through a
// global. The test clears it first, as an earlier repetition may have set it.
bool reached_the_end = false;

void QuitWithCtrlQ() {
  PushKey(SDL_SCANCODE_Q, KMOD_RCTRL);
  for (int i = 0; i < 600; ++i) DelayMilliseconds(5);
  reached_the_end = true;
  ProcessExit(9);
}

TEST(WindowHost, CtrlQQuitsAtOnce) {
  Drivers drivers("dummy", "disk");
  reached_the_end = false;
  const HostRun run = RunHost(QuitWithCtrlQ, true);
  EXPECT_EQ(run.Status, 0);
  EXPECT_FALSE(reached_the_end);
}

// A seek runs the program again from its start, unseen, to the target, and
// a dropped file starts it again: the runs are counted here, outside the
// program's own globals.
int runs = 0;

// Presses a key, then seeks with `chord` once the key is there; the replay
// exits 7 if it sees the key within 200 ms, else 9.
void KeyThenSeek(SDL_Scancode chord) {
  static const uint8_t kText[] = "start\r\n";
  ConsoleWrite(kText, sizeof kText - 1);
  if (++runs == 1) {
    DelayMilliseconds(50);
    PushKey(SDL_SCANCODE_A);
    while (!KeyWaiting()) DelayMilliseconds(5);
    PushKey(chord, KMOD_LCTRL);
    for (;;) DelayMilliseconds(5);
  }
  for (int ms = 0; ms < 200; ms += 5) {
    if (KeyWaiting()) ProcessExit(7);
    DelayMilliseconds(5);
  }
  ProcessExit(9);
}

TEST(WindowHost, ASeekReplaysTheKeysBeforeItsTargetOnly) {
  Drivers drivers("dummy", "disk");
  struct Case {
    void (*Main)();
    int Status;
  };
  const Case cases[] = {
      {[] { KeyThenSeek(SDL_SCANCODE_HOME); }, 9},   // to the start: the key has not come yet
      {[] { KeyThenSeek(SDL_SCANCODE_RIGHT); }, 7},  // 5 s on: the key is history
  };
  for (const Case& c : cases) {
    runs = 0;
    const HostRun run = RunHost(c.Main);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(run.Out, "start\n") << "the console text of a replay is written once";
  }
}

void CloseTheWindow() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(event);
  const uint8_t text[] = {'o', 'n', '\r', '\n'};
  ConsoleWrite(text, sizeof text);
  // Three seconds of machine time in small steps: the close has to end the run within them, or the
  // flag is set and the status becomes 9.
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
  // Text written after the close event was queued still comes out, and the host's copy has lost
  // the carriage return: four bytes in, three out.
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
  // One line for the missing display and one for the missing audio device.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("quarrytone: no display ("), std::string::npos) << err;
  EXPECT_NE(err.find("running in real time without a window\n"), std::string::npos) << err;
  EXPECT_NE(err.find("quarrytone: no audio device ("), std::string::npos) << err;
  EXPECT_NE(err.find("running silent\n"), std::string::npos) << err;
}

// The last screen stays until a key: one already waiting ends the hold.
void PushAKeyAndExit() {
  // The program never reads this key, so it is still waiting when the hold begins. The status
  // stays the program's own 4.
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
  // 143 is 128 plus 15, the number of SIGTERM, as shells report it. Holding the last screen is
  // switched on and no key is pushed, so the signal also has to get past the hold.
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
  for (const char* asked : {"--help", "-h"}) {
    CapturedStream out;
    WindowHostSettings settings;
    settings.Out = out.File();
    const char* help[] = {asked};
    EXPECT_EQ(WindowProgram(help, Program{nullptr, [] { ProcessExit(99); }}, settings), 0);
    for (const char* fact : {"--module FILE", "--pictures FILE", "--full-screen", "Pause", "F11",
                             "flashes", "130", "143", "SCRM", "dropped"})
      EXPECT_NE(out.Text().find(fact), std::string::npos) << asked << ": " << fact;
  }
}

// A file without an option is the module when its bytes 44 to 47 are "SCRM",
// else the pictures, whatever its name; one of each.
TEST(WindowProgram, APlainFileArgumentIsTheModuleOrThePicturesByItsBytes) {
  TempDirectory folder;
  std::vector<uint8_t> module(64, 0);
  std::copy_n("SCRM", 4, module.begin() + 44);
  folder.Write("tune.dat", module);
  folder.Write("art.s3m", std::vector<uint8_t>(64, 'S'));
  folder.Write("short", std::vector<uint8_t>{'S', 'C', 'R', 'M'});
  const std::string tune = (folder.Path() / "tune.dat").string();
  const std::string art = (folder.Path() / "art.s3m").string();
  const std::string short_file = (folder.Path() / "short").string();
  const std::string missing = (folder.Path() / "missing.s3m").string();
  struct Case {
    std::vector<std::string> Args;
    std::optional<std::string> Module, Pictures;
    std::string Message;  // empty: the line is good
  };
  const Case cases[] = {
      {{tune}, tune, std::nullopt, ""},
      {{art}, std::nullopt, art, ""},
      {{art, tune}, tune, art, ""},
      {{short_file}, std::nullopt, short_file, ""},
      // Not readable: the show's own message will name it, as pictures.
      {{missing}, std::nullopt, missing, ""},
      {{"--pictures", "x.dat", tune}, tune, "x.dat", ""},
      {{tune, tune},
       {},
       {},
       "two modules given, " + tune + " and " + tune + ": the show plays one of each"},
      {{"--module", "x.s3m", tune},
       {},
       {},
       "two modules given, x.s3m and " + tune + ": the show plays one of each"},
      {{art, short_file},
       {},
       {},
       "two picture files given, " + art + " and " + short_file + ": the show plays one of each"},
  };
  for (const Case& c : cases) {
    const std::vector<const char*> args = ArgumentPointers(c.Args);
    const WindowCommandLine line = ParseWindowOptions(args);
    EXPECT_EQ(line.Message, c.Message) << c.Args[0];
    if (!c.Message.empty()) {
      EXPECT_EQ(line.Action, CommandLineAction::kBadUsage);
      continue;
    }
    EXPECT_EQ(line.Options.Files.Module, c.Module) << c.Args[0];
    EXPECT_EQ(line.Options.Files.Pictures, c.Pictures) << c.Args[0];
  }
}

// A file dropped onto the window starts the show again, with that file in
// the place its bytes say (its runs counted in `runs`, above).
std::string dropped_module;
uint8_t first_byte_seen = 0;

void DropAModuleThenReadIt() {
  if (++runs == 1) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(dropped_module.c_str());
    Push(event);
    for (int i = 0; i < 600; ++i) DelayMilliseconds(5);
    ProcessExit(9);
  }
  FileHandle handle = 0;
  if (FileOpenRead("SPEED-UP.S3M", &handle) == 0) {
    FileRead(handle, &first_byte_seen, 1);
    FileClose(handle);
  }
  ProcessExit(5);
}

TEST(WindowHost, ADroppedFileStartsTheShowAgainWithIt) {
  Drivers drivers("dummy", "disk");
  TempDirectory folder;
  std::vector<uint8_t> module(64, 0x5A);
  std::copy_n("SCRM", 4, module.begin() + 44);
  folder.Write("dropped.bin", module);
  dropped_module = (folder.Path() / "dropped.bin").string();
  runs = 0;
  first_byte_seen = 0;
  const HostRun run = RunHost(DropAModuleThenReadIt);
  EXPECT_EQ(run.Status, 5);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(first_byte_seen, 0x5A);
  EXPECT_NE(run.Err.find("quarrytone: playing again with the module " + dropped_module + "\n"),
            std::string::npos)
      << run.Err;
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
  // The limit is a full minute on a real clock, so a byte that failed to end the wait would show
  // as a very slow test.
  EXPECT_TRUE(input.WaitFor(60 * kSecond));
  EXPECT_EQ(keys, std::vector<uint16_t>{0x1E61});
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
