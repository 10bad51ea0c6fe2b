// quarrytone: the show in real time, in a window with sound. QUARRYTONE_STATS,
// when set, adds a few lines of timing figures on standard error at the end,
// for measuring the program.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "driver/driver.h"
#include "hosts/common/show_files.h"
#include "hosts/window/window_host.h"
#include "player/player.h"

int main(int argc, char** argv) {
  WindowHostSettings settings;
  settings.Figures = std::getenv("QUARRYTONE_STATS") != nullptr;
  settings.Position = [] {
    char text[32];
    std::snprintf(text, sizeof text, "order %u, row %u", PlayerPosition.OrderPosition,
                  PlayerPosition.Row);
    return std::string(text);
  };
  settings.DefaultShow = FindDefaultShow(RunningProgramFolder());
  settings.ReadPosition = [] {
    return SongPosition{PlayerPosition.OrderPosition, PlayerPosition.Row};
  };
  std::span<const char* const> args(argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0));
  return WindowProgram(args, Program{ZeroSystemGlobals, Main}, settings);
}
