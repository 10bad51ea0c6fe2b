// The window program's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "hosts/common/show_files.h"
#include "support/command_line.h"

struct WindowOptions {
  ShowFiles Files;          // --module, --pictures
  bool FullScreen = false;  // --full-screen
  bool Calm = false;        // --calm: at most three full-screen flashes a second
  std::optional<std::filesystem::path> Captures;  // --captures: where captures go
};

using WindowCommandLine = CommandLineOf<WindowOptions>;

WindowCommandLine ParseWindowOptions(std::span<const char* const> args);
std::string WindowHelpText(const std::optional<std::filesystem::path>& default_show = {});
