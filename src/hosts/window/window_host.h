// quarrytone as a function, so that tests can run it in-process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "hosts/common/song_map.h"
#include "hosts/window/window_options.h"
#include "hosts/window/window_preferences.h"
#include "machine/machine.h"

struct WindowHostSettings {
  int TerminalFd = STDIN_FILENO;  // keys from here when it is a terminal; -1: none
  std::FILE* Out = stdout;        // the console text, UTF-8
  std::FILE* Err = stderr;        // one-line messages
  bool Figures = false;           // a few lines of timing figures at the end, on Err
  bool HoldLastScreen = true;     // the window waits for a key or its close button
  // Where the program is, for the window's title ("order 12, row 34"); none
  // when empty.
  std::function<std::string()> Position;
  // The player's position, for the song's length and the seek keys; none
  // when empty (then only the time keys seek).
  PositionReader ReadPosition;
  // Where volume and mute are remembered.
  std::filesystem::path Preferences = PreferencesFile();
  // Where show files not given and not in the current folder come from.
  std::optional<std::filesystem::path> DefaultShow;
};

// Runs `program` in real time: in a window with sound where there is a display
// and an audio device, without either where there is none (saying so once on
// Err). When the program ends, the window shows its last screen until a key
// or the close button. Returns the program's exit code, 0 when the window was
// closed, 130 or 143 after SIGINT or SIGTERM.
int WindowMain(const Program& program, const WindowOptions& options,
               const WindowHostSettings& settings);

// The program with its command line: --help, --version and bad usage (64)
// answered here, the rest as WindowMain.
int WindowProgram(std::span<const char* const> args, const Program& program,
                  const WindowHostSettings& settings);
