// quarrytone-record as a function, so that tests can run it in-process.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>

#include "hosts/common/song_map.h"
#include "machine/machine.h"

// Parses `args` (the arguments after the program name), runs `program` on a
// machine in virtual time with the outputs they ask for, and returns the exit
// status: the program's own, 124 when stopped at --max-seconds, 64 for bad
// usage, 73 when an output cannot be created, 74 when one fails later. The
// console text goes to `out`, messages to `err`. Show files not given or in
// the current folder come from `default_show`. `position` reads the player's
// song position, for --from-order and --to-order.
int RecorderMain(std::span<const char* const> args, const Program& program, std::FILE* out,
                 std::FILE* err, const std::optional<std::filesystem::path>& default_show = {},
                 const PositionReader& position = {});
