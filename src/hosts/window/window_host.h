// quarrytone as a function, so that tests can run it in-process.
#pragma once

#include <unistd.h>

#include <cstdio>

#include "machine/machine.h"

struct WindowHostSettings {
  int TerminalFd = STDIN_FILENO;  // keys from here when it is a terminal; -1: none
  std::FILE* Out = stdout;        // the console text, UTF-8
  std::FILE* Err = stderr;        // one-line messages
  bool Figures = false;           // a few lines of timing figures at the end, on Err
};

// Runs `program` in real time: in a window with sound where there is a display
// and an audio device, without either where there is none (saying so once on
// Err). Returns the program's exit code, or 0 when the window was closed.
int WindowMain(const Program& program, const WindowHostSettings& settings);
