// The show's two data files as the hosts see them: the names the system asks
// DOS for, the user's own files put in their place, and the host's line that
// explains a run the system ended with a failure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

// --module FILE and --pictures FILE: the files DOS opens in place of the
// default ones, any path and any name.
struct ShowFiles {
  std::optional<std::filesystem::path> Module;
  std::optional<std::filesystem::path> Pictures;
};

std::vector<FileStandIn> StandInsFor(const ShowFiles& files);

// After the system's own lines: one line naming the file (with its path and
// the folder it was looked for in) and what was wrong with it, in plain
// words; or for a missing card, where it was looked for. Empty when the run
// ended well or the cause is not known.
std::string ExplainFailedRun(int exit_code, const DiskFiles& files, const MachineConfig& config);
