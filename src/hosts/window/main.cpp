// quarrytone: the show in real time. For now on the terminal alone: the
// console text on standard output, keys from standard input when it is a
// terminal. Like the system, it takes no arguments and reads no
// configuration; any arguments are ignored.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "driver/driver.h"
#include "hosts/common/console_writer.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/real_time_pacer.h"
#include "hosts/common/terminal_input.h"
#include "machine/machine.h"

int main() {
  ConsoleWriter console(stdout);
  Machine* machine = nullptr;
  TerminalMode terminal(STDIN_FILENO);
  std::unique_ptr<TerminalKeyReader> keys;
  if (terminal.Active()) {
    keys = std::make_unique<TerminalKeyReader>(
        STDIN_FILENO, [&machine](uint16_t key) { machine->PressKey(key); });
  }
  SteadyWallClock clock;
  RealTimePacer pacer(clock, keys.get());
  HookFanOut hooks;
  hooks.Add(&console);
  hooks.Add(&pacer);
  Machine pc(MachineConfig{}, &hooks);
  machine = &pc;
  RunResult result = pc.Run(Program{ZeroSystemGlobals, Main});
  console.Finish();
  return result.ExitCode;
}
