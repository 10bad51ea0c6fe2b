// What every fuzz target shares: a private folder for the DOS files, and one
// run of system code on a fresh machine in virtual time that cannot hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "machine/machine.h"

namespace fuzz {

// A run ends here at the latest, whatever the input does in virtual time.
constexpr Time kStopAt = 120 * kSecond;

// The small card: samples past its memory must be handled, not assumed away.
constexpr uint32_t kSmallCardKib = 256;

// Writes `size` bytes as `name` into this process's own folder (made on the
// first call, removed at exit), the DOS current directory of FuzzConfig.
void WriteInput(const char* name, const uint8_t* data, size_t size);

// Where WriteInput puts `name`.
std::filesystem::path InputPath(const char* name);

// A machine set up for fuzzing: the small card, the process folder, StopAt.
MachineConfig FuzzConfig();

// Runs `body` as a program (every system global zeroed first) on a fresh
// machine; the run ends by ProcessExit, a failure report, or StopAt.
RunResult RunBody(const MachineConfig& config, void (*body)());

}  // namespace fuzz
