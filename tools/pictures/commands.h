// The commands of quarrytone-pictures, callable without starting a program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/exit_codes.h"
#include "support/png_file.h"

namespace pictures {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = exit_codes::kFailure;
constexpr int kExitUsage = exit_codes::kUsage;

// `args` without the program's name. Returns the exit status.
int RunPicturesTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct PackRequest {
  std::filesystem::path Directory;
  std::filesystem::path File;
  std::optional<Rgb> Background;  // else the darker colour of each picture
  bool Fit = false;  // coarsen a picture too big for its slot until it fits, and say so
};
int PackCommand(const PackRequest& request, std::ostream& out, std::ostream& err);
int UnpackCommand(const std::filesystem::path& file, const std::filesystem::path& directory,
                  std::ostream& out, std::ostream& err);
int InfoCommand(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int IconCommand(const std::filesystem::path& file, const std::filesystem::path& icon,
                std::ostream& out, std::ostream& err);

struct DecodedFile;
// The full-screen image of a decoded file with its palette in 8-bit colours.
IndexedImage FullImageOf(const DecodedFile& decoded);
// The decoded file; nothing, with its faults reported on `err`, when it is
// not well formed. Throws where it cannot be read.
std::optional<DecodedFile> ReadWellFormed(const std::filesystem::path& file, std::ostream& err);

// picture-01.png .. picture-37.png, and the full-screen image.
std::string PictureFileName(int picture);
constexpr const char* kFullImageFileName = "full.png";

// The first flash colour of a run, 6-bit (32, 40, 45), as 8-bit values.
constexpr Rgb kFlashColour = {130, 162, 182};

constexpr const char* kToolName = "quarrytone-pictures";

// What is wrong with one file, as "FILE: reason". The tools throw their
// faults (this one, or any std::exception with a one-line message) and catch
// them where a command reports them and picks its exit status.
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& path, const std::string& reason)
      : std::runtime_error(path.string() + ": " + reason) {}
};

// One line on `err`: the tool's name and the fault's message.
void ReportProblem(std::ostream& err, const std::exception& problem);

// Runs `step`; a FileError it throws is reported on `err` and makes it
// false, so that a command can name every faulty input before it stops.
template <typename Step>
bool ReportedFileErrors(std::ostream& err, Step step) {
  try {
    step();
    return true;
  } catch (const FileError& problem) {
    ReportProblem(err, problem);
    return false;
  }
}

// The largest picture data file read: the format's own size is far below.
constexpr size_t kMostPictureFileBytes = 1 << 20;

// The whole file (a regular file, at most kMostPictureFileBytes); throws a
// FileError where it cannot be had.
std::vector<uint8_t> ReadInputFile(const std::filesystem::path& path);

// Writes a palette PNG; throws where it cannot be written.
void WritePngOrThrow(const std::filesystem::path& path, const IndexedImage& image);

// Writes the named palette PNGs as the set of `directory` (made if missing),
// replacing the files of those names whole or not at all, even if the
// program is killed; the folder's other files stay. Throws where the set
// cannot be written, and then leaves the folder as it was.
void WritePictureSet(const std::filesystem::path& directory,
                     const std::vector<std::pair<std::string, IndexedImage>>& pictures);

}  // namespace pictures
