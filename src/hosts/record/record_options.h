// The recorder's command line: outputs, keys, stop time and machine settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/show_files.h"
#include "machine/machine.h"
#include "machine/time.h"
#include "support/command_line.h"

// How long a run may last in machine time when --max-seconds is not given:
// the show takes under five minutes, so a song that loops is cut well before
// its outputs grow large.
constexpr Time kDefaultRunLimit = 15 * 60 * kSecond;

// The longest run --max-seconds and --key-at take: 100 days (the machine's
// clock ends after 106).
constexpr Time kLongestMachineRun = 100LL * 24 * 3600 * kSecond;

struct RecordOptions {
  MachineConfig Machine;                     // StopAt carries --max-seconds, or the default limit
  bool LimitGiven = false;                   // --max-seconds was given
  bool Overwrite = false;                    // --overwrite: frame files from before are replaced
  std::optional<std::filesystem::path> Wav;  // FLAC when its name ends in .flac
  std::optional<int> SoundRate;              // --rate: else the card's own
  std::optional<std::filesystem::path> Frames;
  std::optional<std::filesystem::path> Video;
  std::optional<std::filesystem::path> Trace;
  std::vector<Time> KeyPresses;  // --key-at, in the order given
  ShowFiles Files;               // --module, --pictures
};

// The rates --rate takes, in hertz.
constexpr int kLowestSoundRate = 8000;
constexpr int kHighestSoundRate = 192000;

// Whether the sound file is to be FLAC: its name ends in ".flac", in any case.
bool NamesFlac(const std::filesystem::path& path);

// The key that --key-at presses: the space bar (scan code 39h, ASCII 20h).
constexpr uint16_t kKeyAtCode = 0x3920;

using CommandLine = CommandLineOf<RecordOptions>;

// Parses the arguments after the program name. Machine settings are checked
// with ValidateConfig, so a card base out of range is bad usage too, and so
// are two outputs that name the same file.
CommandLine ParseRecordOptions(std::span<const char* const> args);

std::string RecordHelpText();
