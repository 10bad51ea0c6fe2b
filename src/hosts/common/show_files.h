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

// A show file told by its bytes, as the web page tells them: "SCRM" at bytes
// 44 to 47 is a module, anything else (a file that cannot be read too) is
// taken as pictures.
bool LooksLikeModule(const std::filesystem::path& path);

// A file given without an option (on the command line, or dropped onto the
// window): into the module's or the pictures' place as its bytes say. Empty,
// or why not, in one line: `taken` already holds a file of that kind.
std::string TakeShowFile(const std::filesystem::path& path, ShowFiles& taken);

// Lines for the user before a run, each on its own: a --pictures file that
// looks like a module (the show reads it by its size, as pictures).
std::vector<std::string> ShowFileWarnings(const ShowFiles& files);

// After the system's own lines: one line naming the file (with its path and
// the folder it was looked for in) and what was wrong with it, in plain
// words; or for a missing card, where it was looked for. Empty when the run
// ended well or the cause is not known.
std::string ExplainFailedRun(int exit_code, const DiskFiles& files, const MachineConfig& config);
