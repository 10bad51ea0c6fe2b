/*
 * Command-line entry of the picture tool, together with the file helpers its commands share.
 * RunPicturesTool parses the options into a Parsed, then Dispatch checks the operands and hands
 * over to one command, whose exit status becomes the tool's. The file helpers signal failure by
 * throwing and rely on the catch in RunPicturesTool to turn the exception into one line on `err`
 * and kExitFailure. Wrong usage found by Dispatch is returned as kExitUsage instead, before any
 * command has started.
 */
#include <cstdio>
#include <set>
#include <stdexcept>

#include "pictures/commands.h"
#include "pictures/two_colour.h"
#include "support/command_line.h"
#include "support/input_file.h"
#include "support/output_folder.h"

namespace pictures {
namespace {

constexpr const char* kHelp =
    "Usage: quarrytone-pictures [OPTIONS] COMMAND ARGUMENTS\n"
    "Packs and unpacks the show's picture data file (quarrytn.dat).\n"
    "\n"
    "Commands:\n"
    "  pack DIR FILE     pack DIR/picture-01.png .. picture-37.png (two colours,\n"
    "                    320x200) and DIR/full.png (palette PNG, 320x200) into FILE;\n"
    "                    nothing is written when a picture does not fit its slot,\n"
    "                    unless --fit\n"
    "  unpack FILE DIR   write the 37 pictures (flash colour on black) and full.png\n"
    "                    into DIR, made if missing\n"
    "  info FILE         list each picture's slot, packed size and end byte, and\n"
    "                    say whether FILE is well formed (exit status 1 if not)\n"
    "  icon FILE PNG     write the middle 192x192 of FILE's full-screen scene as a\n"
    "                    palette PNG, the desktop icon\n"
    "\n"
    "Options:\n"
    "  --background RRGGBB  pack: the pictures' background colour (default: the\n"
    "                       darker of each picture's two colours)\n"
    "  --fit                pack: a picture too big for its slot loses its shortest\n"
    "                       runs (merged into their neighbours, one pixel first,\n"
    "                       then two, ...) until it fits; each change is listed\n"
    "  -h, --help           show this and exit\n"
    "  --version            show the version and exit\n"
    "  --                   end of options\n";

struct Parsed {
  std::vector<std::string> Positional;
  std::optional<Rgb> Background;
  bool Fit = false;
};

int Usage(std::ostream& err, const std::string& message) {
  err << kToolName << ": " << message << "\n";
  return kExitUsage;
}

// Each callback returns an empty string on success and otherwise the reason the value is refused.
// A colour that ParseColour rejects leaves Background empty, and that emptiness is what selects
// the message.
const Option<Parsed> kOptions[] = {
    {{"--background", "", "RRGGBB"},
     [](std::string_view v, Parsed& p) {
       p.Background = ParseColour(std::string(v));
       return p.Background ? std::string() : "'" + std::string(v) + "' is not a colour RRGGBB";
     }},
    {{"--fit", "", ""}, [](std::string_view, Parsed& p) { return SetFlag(p.Fit); }},
};

int Dispatch(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& p = parsed.Positional;
  if (p.empty()) return Usage(err, "no command given (see --help)");
  const std::string& command = p[0];
  // Counts the command word itself, so "info FILE" is 2 and "pack DIR FILE" is 3; the message
  // below subtracts one to speak of arguments alone. An unknown command also gets 3 here, but it
  // is refused before the number is used.
  const size_t wanted = command == "info" ? 2 : 3;
  if (command != "pack" && command != "unpack" && command != "info" && command != "icon") {
    return Usage(err, "unknown command '" + command + "' (see --help)");
  }
  if (p.size() != wanted) {
    return Usage(err, command + " takes " + std::to_string(wanted - 1) + " argument" +
                          (wanted == 2 ? "" : "s") + " (see --help)");
  }
  // An option that would have no effect is refused rather than ignored, so the user learns that
  // the command did not heed it.
  if (parsed.Background && command != "pack") {
    return Usage(err, "--background is an option of pack only");
  }
  if (parsed.Fit && command != "pack") return Usage(err, "--fit is an option of pack only");
  // Indexing p[1] and p[2] relies on the size check above. InfoCommand comes last because it is
  // the one command with a single argument, so p[2] does not exist for it.
  if (command == "pack") return PackCommand({p[1], p[2], parsed.Background, parsed.Fit}, out, err);
  if (command == "unpack") return UnpackCommand(p[1], p[2], out, err);
  if (command == "icon") return IconCommand(p[1], p[2], out, err);
  return InfoCommand(p[1], out, err);
}

}  // namespace

void ReportProblem(std::ostream& err, const std::exception& problem) {
  err << kToolName << ": " << problem.what() << "\n";
}

std::vector<uint8_t> ReadInputFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  if (std::string error = ReadRegularFile(path, kMostPictureFileBytes, bytes); !error.empty())
    throw FileError(path, error);
  return bytes;
}

void WritePngOrThrow(const std::filesystem::path& path, const IndexedImage& image) {
  if (std::string error = WritePalettePng(path, image); !error.empty())
    throw std::runtime_error(error);
}

// Writes every image into the staging folder first and calls Commit only after the last one
// succeeded, so a failed image throws before the set is committed. The names collected on the way
// let the predicate given to Commit tell this set's files from others.
void WritePictureSet(const std::filesystem::path& directory,
                     const std::vector<std::pair<std::string, IndexedImage>>& pictures) {
  OutputFolder set;
  bool busy = false;
  if (std::string error = set.Open(directory, busy); !error.empty())
    throw std::runtime_error(error);
  std::set<std::string> names;
  for (const auto& [name, image] : pictures) {
    names.insert(name);
    std::string error = WritePalettePng(set.Staging() / name, image);
    if (error.empty()) continue;
    // Named as the user knows it, not by the hidden folder.
    const std::string hidden = (set.Staging() / name).string();
    // Swaps the staging path for the final one inside the message. A message that does not contain
    // the staging path is passed on as it is.
    if (const size_t at = error.find(hidden); at != std::string::npos)
      error.replace(at, hidden.size(), (directory / name).string());
    throw std::runtime_error(error);
  }
  if (std::string error =
          set.Commit([&names](const std::string& name) { return names.count(name) != 0; });
      !error.empty())
    throw std::runtime_error(error);
}

// Pads to two digits, so 1 gives picture-01.png and 37 gives picture-37.png. The buffer holds even
// the longest int: 8 + 11 + 4 characters and the terminator make 24 of 32 bytes.
std::string PictureFileName(int picture) {
  char name[32];
  std::snprintf(name, sizeof name, "picture-%02d.png", picture);
  return name;
}

int RunPicturesTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed parsed;
  const std::vector<const char*> pointers = ArgumentPointers(args);
  ParsedCommandLine line = ParseOptions<Parsed>(pointers, kOptions, {}, parsed);
  // A status here means the command line is already answered, so the run ends without Dispatch.
  // The operands are moved out of `line` only afterwards, because this call still reads it.
  if (std::optional<int> status = AnswerCommandLine(line, kToolName, kHelp, out, err))
    return *status;
  parsed.Positional = std::move(line.Operands);
  try {
    return Dispatch(parsed, out, err);
  } catch (const std::exception& problem) {
    ReportProblem(err, problem);
    return kExitFailure;
  }
}

}  // namespace pictures
