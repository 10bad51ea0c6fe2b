// The window program's command line.
#pragma once

#include <span>
#include <string>

#include "hosts/common/command_line.h"
#include "hosts/common/show_files.h"

struct WindowOptions {
  ShowFiles Files;          // --module, --pictures
  bool FullScreen = false;  // --full-screen
};

struct WindowCommandLine {
  CommandLineAction Action = CommandLineAction::kRun;
  WindowOptions Options;
  std::string Message;  // for kBadUsage: one line, without the program name
};

WindowCommandLine ParseWindowOptions(std::span<const char* const> args);
std::string WindowHelpText();
std::string WindowVersionText();
