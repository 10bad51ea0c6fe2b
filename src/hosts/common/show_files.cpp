/*
 * Decides which files on the host stand behind the show's module and picture names, and puts a
 * failed run into words. Before a run, FindDefaultShow finds a fallback folder and StandInsFor
 * turns it and the user's own files into the list of replacements for DOS. Files given without an
 * option are sorted by their signature. After a run, ExplainFailedRun combines the exit code with
 * what DOS recorded about the files, reopening the module where needed. The filesystem queries
 * that take an error code report trouble through it instead of throwing.
 */
#include "hosts/common/show_files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "driver/failure.h"
#include "driver/file_names.h"
#include "module/module_format.h"
#include "player/channel_state.h"  // kChannels

// Where an installed program's default show is, from its own folder.
#ifndef QUARRYTONE_SHOW_FROM_PROGRAM
#define QUARRYTONE_SHOW_FROM_PROGRAM "../share/quarrytone"
#endif

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Matched without regard to case, as DOS names are; a name that is neither of the two is just a
// "file".
std::string Role(const std::string& name) {
  if (SameIgnoringCase(name, kModuleFileName)) return "module";
  if (SameIgnoringCase(name, kPictureFileName)) return "picture file";
  return "file";
}

// Makes the path absolute and removes "." and ".." by text alone, without following links. If that
// fails, the path is shown as it was given.
std::string Shown(const fs::path& path) {
  std::error_code error;
  // A bare name's folder is empty: the current one.
  fs::path shown = fs::absolute(path.empty() ? fs::path(".") : path, error).lexically_normal();
  if (error) shown = path;
  // A path ending in a slash, as "." gives, has an empty file name; its parent is the same folder
  // without the slash.
  if (shown.has_parent_path() && shown.filename().empty()) shown = shown.parent_path();
  return shown.string();
}

std::string Lead(const std::string& name, const fs::path& path) {
  return Role(name) + " " + Shown(path);
}

// Completes the line that Lead begins, so each text has to read on after "module /path: ".
std::string Reason(const FileProblem& problem) {
  using Kind = FileProblem::Kind;
  switch (problem.What) {
    case Kind::kNotFound:
      return "not found (looked for in " + Shown(problem.Folder) + ")";
    case Kind::kNotAFile: {
      std::error_code error;
      return fs::is_directory(problem.Path, error) ? "is a folder, not a file"
                                                   : "is not a file (a device or a pipe)";
    }
    case Kind::kCannotOpen:
    case Kind::kReadFailed:
      // HostError is read as an errno value, kept from the time of the failure because errno
      // itself may have changed since.
      return std::string("cannot be read: ") + std::strerror(problem.HostError);
    case Kind::kEndedEarly:
      // With Size 120, Position 100 and Wanted 50 this says the file ends at byte 120 where 150
      // bytes were needed.
      return "ends at byte " + std::to_string(problem.Size) + " where " +
             std::to_string(problem.Position + problem.Wanted) + " bytes were needed";
  }
  return {};
}

// What is wrong in a module the system read but refused.
std::string ModuleFault(int exit_code, const fs::path& path) {
  // Starts as zeros, so a file that is too short or no longer opens leaves zeros, not undefined
  // bytes, for ChannelsInUse.
  std::array<uint8_t, kChannelSettingsAt + kChannelSettingCount> header{};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  switch (exit_code) {
    case kFatalInvalidFormat:
      return "not an S3M module (no \"SCRM\" at byte " + std::to_string(kSignatureAt) + ")";
    case kFatalTooManyChannels:
      return "too many channels: " + std::to_string(ChannelsInUse(header.data())) +
             " in use, the player takes " + std::to_string(kChannels);
    case kFatalNoPatternMemory:
    case kFatalNoSampleMemory:
      return "too large for the memory the show has (--heap)";
    // Empty tells ExplainFailedRun that this exit code is not about the module's contents, so it
    // goes on looking.
    default:
      return {};
  }
}

}  // namespace

// The installed place is tried before the program's own folder, and one of the two files is enough
// for a folder to count. The other may then be absent, which StandInsFor allows for.
std::optional<fs::path> FindDefaultShow(const fs::path& program_folder) {
  if (program_folder.empty()) return std::nullopt;
  for (const fs::path& folder : {program_folder / QUARRYTONE_SHOW_FROM_PROGRAM, program_folder}) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    if (FindIgnoringCase(folder, kModuleFileName) || FindIgnoringCase(folder, kPictureFileName))
      return fs::weakly_canonical(folder, error);
  }
  return std::nullopt;
}

// Linux keeps this link to the running executable. On failure the folder is empty, which
// FindDefaultShow takes as no default show.
fs::path RunningProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program.parent_path();
}

// Each name is settled on its own, so the module may come from an option while the pictures come
// from the default show. An option's path goes in without a check that it exists.
std::vector<FileStandIn> StandInsFor(const ShowFiles& files, const fs::path& current,
                                     const std::optional<fs::path>& default_show) {
  std::vector<FileStandIn> stand_ins;
  auto choose = [&](const char* name, const std::optional<fs::path>& given) {
    if (given) {
      stand_ins.push_back({name, *given});
      return;
    }
    // A file in the current folder hides the default show's one, and gets no entry because DOS
    // finds it there itself.
    if (!default_show || FindIgnoringCase(current, name)) return;
    // Neither here nor there: DOS looks in the current folder, and the
    // failure names that folder.
    if (std::optional<fs::path> found = FindIgnoringCase(*default_show, name))
      stand_ins.push_back({name, *found});
  };
  choose(kModuleFileName, files.Module);
  choose(kPictureFileName, files.Pictures);
  return stand_ins;
}

std::string ShowFilesHelp(const std::optional<fs::path>& default_show) {
  std::string text = std::string("  A run reads ") + kModuleFileName + " and " + kPictureFileName +
                     " from the current folder;\n";
  if (default_show)
    text += "  one that is not there comes from the default show in\n  " + default_show->string() +
            "\n";
  else
    text += "  no default show was found beside this program.\n";
  text += std::string(kStartedHere) + "\n";
  // Asks the same function that settles a run's files, with no options given, so the help cannot
  // disagree with it.
  const std::vector<FileStandIn> stand_ins = StandInsFor({}, ".", default_show);
  for (const char* name : {kModuleFileName, kPictureFileName}) {
    std::optional<fs::path> path = FindIgnoringCase(".", name);
    for (const FileStandIn& stand_in : stand_ins)
      if (stand_in.Name == name) path = stand_in.Path;
    text += "    " + (path ? Shown(*path) : std::string(name) + ": none, so the run fails") + "\n";
  }
  return text;
}

bool LooksLikeModule(const fs::path& path) {
  std::array<char, kSignatureAt + 4> head{};
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened or is shorter than the signature's end fails the read, so the
  // bytes are not compared and the answer is false.
  return in.read(head.data(), head.size()) &&
         std::memcmp(head.data() + kSignatureAt, "SCRM", 4) == 0;
}

// The place is chosen by the file's content, not its name or extension. A second file of the same
// kind is refused and `taken` keeps the first.
std::string TakeShowFile(const fs::path& path, ShowFiles& taken) {
  const bool module = LooksLikeModule(path);
  std::optional<fs::path>& slot = module ? taken.Module : taken.Pictures;
  if (slot) {
    return std::string(module ? "two modules" : "two picture files") + " given, " + slot->string() +
           " and " + path.string() + ": the show plays one of each";
  }
  slot = path;
  return {};
}

std::vector<std::string> ShowFileWarnings(const ShowFiles& files) {
  std::vector<std::string> lines;
  // Only a warning: the file stays in the pictures' place, as the user asked. TakeShowFile would
  // not put it there, so this concerns files named by option.
  if (files.Pictures && LooksLikeModule(*files.Pictures))
    lines.push_back("picture file " + files.Pictures->string() +
                    " looks like an S3M module (\"SCRM\" at byte " + std::to_string(kSignatureAt) +
                    "); the show reads it as pictures");
  return lines;
}

// Goes from the surest cause to the least sure: a problem DOS recorded, then a fault in a module
// that was opened, then the card. The first that fits is the answer.
std::string ExplainFailedRun(int exit_code, const DiskFiles& files, const MachineConfig& config) {
  if (exit_code == 0) return {};
  // Must come before the card check, because a missing file can end the run with the same exit
  // code as a missing card.
  if (const auto& problem = files.LastProblem())
    return Lead(problem->Name, problem->Path) + ": " + Reason(*problem);
  for (const OpenedFile& opened : files.Opened()) {
    if (!SameIgnoringCase(opened.Name, kModuleFileName)) continue;
    if (std::string fault = ModuleFault(exit_code, opened.Path); !fault.empty())
      return Lead(opened.Name, opened.Path) + ": " + fault;
  }
  // The same code is a missing file (named above, through DOS) or no card.
  if (exit_code == kCardNotFoundExitCode) {
    if (!config.CardPresent)
      return "no sound card: the machine was started without one (--no-card)";
    // The port is written in hexadecimal with an h after it, so 0x220 reads as 220h.
    char line[96];
    std::snprintf(line, sizeof line, "no sound card answered at port %Xh", config.CardBase);
    return line;
  }
  return {};
}
