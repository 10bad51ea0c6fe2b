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

// The default show's folder for a program in `program_folder`: the install
// prefix's share/quarrytone beside its bin folder, else the program's own
// folder (the build's show folder, an unpacked archive); the first that
// holds either file. Nothing when neither does.
std::optional<std::filesystem::path> FindDefaultShow(const std::filesystem::path& program_folder);
// The folder of the running program's executable; empty where not known.
std::filesystem::path RunningProgramFolder();

// What DOS opens for the show's two names: the option's file; else the one in
// `current`, which DOS finds itself (no stand-in); else the default show's.
std::vector<FileStandIn> StandInsFor(const ShowFiles& files,
                                     const std::filesystem::path& current = ".",
                                     const std::optional<std::filesystem::path>& default_show = {});

// For --help: where a run without --module and --pictures reads the show,
// and the two files a run started in the current folder would read (after
// the line kStartedHere), a few lines indented by two spaces.
std::string ShowFilesHelp(const std::optional<std::filesystem::path>& default_show);
constexpr const char* kStartedHere = "  Started here, a run reads:";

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
