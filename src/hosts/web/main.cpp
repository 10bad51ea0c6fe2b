// quarrytone in a web page: the show's runs one after the other, each on a
// fresh machine whose DOS folder holds the files the page put there.
#include "driver/driver.h"
#include "hosts/common/last_screen.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "machine/machine.h"

namespace {

// The folder the page writes the module and the pictures into.
constexpr const char* kShowFolder = "/show";

void RunOnce() {
  WebHost host;
  MachineConfig config;
  config.Directory = kShowFolder;
  Machine pc(config, &host);
  host.Attach(&pc);
  const RunResult result = pc.Run(Program{ZeroSystemGlobals, Main});
  HandOverLastScreen(pc);
  host.Flush(pc.Now());
  page::RunEnded(result.ExitCode);
  page::WaitForNewRun();
}

}  // namespace

int main() {
  for (;;) {
    try {
      RunOnce();
    } catch (const NewRunRequested&) {
      // the page has new files in the folder: start again from power-on
    }
  }
}
