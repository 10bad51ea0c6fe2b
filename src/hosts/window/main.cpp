// quarrytone: the show in real time, in a window with sound. Like the system,
// it takes no arguments and reads no configuration; any arguments are
// ignored. QUARRYTONE_STATS, when set, adds a few lines of timing figures on
// standard error at the end, for measuring the program.
#include <cstdlib>

#include "driver/driver.h"
#include "hosts/window/window_host.h"

int main() {
  WindowHostSettings settings;
  settings.Figures = std::getenv("QUARRYTONE_STATS") != nullptr;
  return WindowMain(Program{ZeroSystemGlobals, Main}, settings);
}
