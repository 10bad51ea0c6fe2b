// The emulated PC as a whole: configuration, the devices, and one run of a
// program on it. Hosts and tests use this header; the system never does.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/disk_files.h"
#include "machine/host_hooks.h"
#include "machine/time.h"

class Gf1;
class Vga;
class MachineCore;

struct MachineConfig {
  bool CardPresent = true;
  uint16_t CardBase = 0x240;              // 210h to 280h
  uint32_t CardMemoryKib = 1024;          // 256, 512, 768 or 1024
  uint32_t HeapBytes = 600000;            // conventional memory free for the program
  std::filesystem::path Directory = ".";  // DOS's current directory
  Time StopAt = kNever;                   // end the run at this machine time
  // The console write of this number (counted from 1 in each run) fails once,
  // as standard output redirected to a full disk would; 0 never fails.
  uint32_t ConsoleFailsAtWrite = 0;
  // Host files DOS opens in place of names the program asks for.
  std::vector<FileStandIn> StandIns;
};

// Returns a one-line message naming the setting and its value, empty when the
// configuration is valid.
std::string ValidateConfig(const MachineConfig& config);

// A program as the machine loads it: its globals are zeroed, then it runs.
struct Program {
  void (*ZeroGlobals)();
  void (*Main)();
};

// The exit code of a run stopped at StopAt, as timeout(1) reports a command
// it stopped.
constexpr int kStoppedExitCode = 124;

struct RunResult {
  int ExitCode;  // the program's exit code, or kStoppedExitCode when stopped at StopAt
  bool Stopped;  // the run reached StopAt
  Time EndedAt;
};

// The text screen's font, 8x16 code page 437 glyphs (glyph * 16 + row, bit 7
// leftmost), for a host that draws text as the text screen does; false when
// the font cannot be read.
bool ReadTextFont(std::array<uint8_t, 256 * 16>& rows);

class Machine {
 public:
  explicit Machine(const MachineConfig& config, HostHooks* hooks = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs the program from a fresh start of its globals until it ends. A
  // machine may run several programs one after the other; each run begins
  // with the interrupt flag set and the BIOS's own timer handler in place.
  RunResult Run(const Program& program);

  Time Now() const;
  // A key press (BIOS key code: scan code high, ASCII low) at a machine time;
  // a time in the past means at once.
  void ScheduleKey(Time at, uint16_t key);
  void PressKey(uint16_t key);

  Gf1* Card();  // nullptr without a card
  Vga& Display();
  // What hosts ask of the devices, so that they need no device's header:
  // the card's output up to `now` handed to the hooks (nothing without a
  // card), and the frame of the next retrace handed over now, without the
  // clock moving (the screen a program leaves behind).
  void CollectSound(Time now);
  void HandOverNextFrame();
  // The card's frames completed by machine time `t`, on its frame clock as
  // it runs now; UINT64_MAX without a card.
  uint64_t SoundFramesDueAt(Time t) const;
  // The emulated DOS's files: what the program opened, and why the last
  // failed access failed, for a host that explains a failed run.
  const DiskFiles& Files() const;
  // The whole machine, for its own tests and benchmarks; hosts need no more
  // than the calls above.
  MachineCore& Core();

 private:
  std::unique_ptr<MachineCore> core_;
};
