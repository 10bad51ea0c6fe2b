// The recorder's command line: outputs, keys, stop time and machine settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/show_files.h"
#include "hosts/common/song_map.h"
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
  MachineConfig Machine;    // StopAt carries --max-seconds, or the default limit
  bool LimitGiven = false;  // --max-seconds was given
  bool Overwrite = false;   // --overwrite: frame files from before are replaced
  bool Calm = false;        // --calm: frames and video keep to three flashes a second
  uint32_t Scale = 0;       // --scale; 0: frames at the screen's size, video 720x400 at 4:3
  std::optional<std::filesystem::path> Wav;  // FLAC when its name ends in .flac
  std::optional<int> SoundRate;              // --rate: else the card's own
  std::optional<std::filesystem::path> Frames;
  std::optional<std::filesystem::path> Video;
  std::optional<std::filesystem::path> Trace;
  std::vector<Time> KeyPresses;  // --key-at, in the order given
  ShowFiles Files;               // --module, --pictures
  // The stretch to record: --from and --to as machine times, or as the
  // moments the song first reaches a position (--from-order, --to-order).
  std::optional<Time> From, To;
  std::optional<SongPosition> FromOrder, ToOrder;
  bool Stretch() const { return From || To || FromOrder || ToOrder; }
};

// The rates --rate takes, in hertz.
constexpr int kLowestSoundRate = 8000;
constexpr int kHighestSoundRate = 192000;

// Whether the sound file is to be FLAC: its name ends in ".flac", in any case.
bool NamesFlac(const std::filesystem::path& path);

// The key that --key-at presses: the space bar (scan code 39h, ASCII 20h).
constexpr uint16_t kKeyAtCode = 0x3920;

using CommandLine = CommandLineOf<RecordOptions>;

// An output the recorder has opened: its writer, and how to finish it
// (moving it into place with `keep`, leaving the name as it was without).
struct OpenedOutput {
  std::unique_ptr<HostHooks> Writer;
  std::string (*Finish)(HostHooks& writer, bool keep) = nullptr;
  // Its place is another run's (a frames folder being written): bad usage,
  // not an output that could not be created.
  bool Refused = false;
};

// What the option table keeps of an output (--wav, --frames, --video,
// --trace), so that each is named once, in its row: where its path goes,
// what is checked before anything is created, and the writer that makes it.
struct RecordOutput {
  std::optional<std::filesystem::path> RecordOptions::*Path = nullptr;  // null: not an output
  // Empty, or why the run cannot start (bad usage).
  std::string (*Check)(const std::filesystem::path& path, const RecordOptions& options) = nullptr;
  // Makes the writer into `output` and opens it; empty or a one-line message.
  std::string (*Open)(const std::filesystem::path& path, const RecordOptions& options,
                      OpenedOutput& output) = nullptr;
};

using RecordOption = Option<RecordOptions, RecordOutput>;

// Every option, in the order --help shows them; the outputs in the order
// they are opened, fed and finished.
std::span<const RecordOption> RecordOptionRows();

// Parses the arguments after the program name. Machine settings are checked
// with ValidateConfig, so a card base out of range is bad usage too, and so
// are two outputs that name the same file. Show files not given come from the
// current folder, else from `default_show`.
CommandLine ParseRecordOptions(std::span<const char* const> args,
                               const std::optional<std::filesystem::path>& default_show = {});

std::string RecordHelpText(const std::optional<std::filesystem::path>& default_show = {});
