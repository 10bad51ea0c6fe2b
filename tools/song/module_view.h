// A reading of a finished S3M file: the parts the player uses, with every
// pattern unpacked into rows of events. For checking what the tool wrote.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/module_format.h"

namespace song {

struct ViewEvent {
  uint8_t Channel = 0;
  std::optional<uint8_t> Note;
  std::optional<uint8_t> Instrument;
  std::optional<uint8_t> Volume;
  std::optional<uint8_t> Command;
  uint8_t Info = 0;
};

using ViewRow = std::vector<ViewEvent>;

struct ViewInstrument {
  std::string Name;  // up to 28 characters, as the file has them
  uint8_t Type = 0;
  uint32_t Length = 0, LoopBegin = 0, LoopEnd = 0;
  uint8_t Volume = 0, Flags = 0;
  uint32_t C2Speed = 0;
  std::vector<uint8_t> Data;
};

struct ModuleView {
  std::string Title;  // up to 28 characters, as the file has them
  uint8_t Speed = 0, Tempo = 0;
  std::array<uint8_t, kChannelSettingCount> ChannelSettings{};
  std::vector<uint8_t> Orders;
  std::vector<ViewInstrument> Instruments;
  std::vector<std::vector<ViewRow>> Patterns;  // 64 rows each

  // Channels whose setting is below 16.
  int ChannelCount() const;
};

// Reads the file's bytes; throws std::runtime_error when they are not a
// well-formed module.
ModuleView ReadModule(const std::vector<uint8_t>& bytes);

}  // namespace song
