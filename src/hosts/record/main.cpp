// quarrytone-record: the show in virtual time, recorded to files.
#include <cstdio>
#include <span>

#include "driver/driver.h"
#include "hosts/common/show_files.h"
#include "hosts/record/recorder.h"
#include "player/player.h"

int main(int argc, char** argv) {
  // Leaves out the program's name. With argc at 0 the count stays 0, where argc - 1 would become a
  // huge size_t.
  std::span<const char* const> args(argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0));
  return RecorderMain(args, Program{ZeroSystemGlobals, Main}, stdout, stderr,
                      FindDefaultShow(RunningProgramFolder()), [] {
                        // Read at each call, so it gives the player's position at that moment.
                        return SongPosition{PlayerPosition.OrderPosition, PlayerPosition.Row};
                      });
}
