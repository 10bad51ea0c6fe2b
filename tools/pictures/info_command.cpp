/*
 * Prints one table row for each picture slot of a file, then the totals, the problems found and a
 * verdict. The exit status follows from the report's WellFormed alone; the details go to `out` and
 * `err` gets a single summary line. An unreadable file makes ReadInputFile throw, which is left to
 * the caller.
 */
#include <cstdio>

#include "pictures/commands.h"
#include "pictures/layout.h"

namespace pictures {
namespace {

std::string Row(const PictureReport& picture) {
  char end[16] = "-";
  // Without an end byte the column keeps its "-".
  if (picture.EndByte) std::snprintf(end, sizeof end, "%u", *picture.EndByte);
  char line[96];
  std::snprintf(line, sizeof line, "%7d %11u %10u %7u %9s%s\n", picture.Picture,
                picture.Where.Start, picture.Where.Size, picture.PackedSize, end,
                picture.Problem == DecodeProblem::kNone ? "" : "  !");
  return line;
}

}  // namespace

int InfoCommand(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  const FileReport report = InspectPictureFile(ReadInputFile(file));
  out << file.string() << ": " << report.FileSize << " bytes; palette at " << kPaletteOffset
      << ", image at " << kImageOffset << "\n";
  out << "picture  slot start  slot size  packed  end byte\n";
  uint64_t used = 0;
  for (const PictureReport& picture : report.Pictures) {
    out << Row(picture);
    used += picture.PackedSize;
  }
  out << "picture bytes used: " << used << " of " << kPictureBlockSize << "\n";
  // Extra bytes are only mentioned: inspection faults a file for being too short, so a longer one
  // can still be well formed.
  if (report.FileSize > kFileSize) {
    out << "the last " << report.FileSize - kFileSize << " bytes are not read by the show\n";
  }
  if (report.WellFormed()) {
    out << "well formed\n";
    return kExitSuccess;
  }
  for (const std::string& problem : report.Problems) out << problem << "\n";
  out << "not well formed\n";
  err << kToolName << ": " << file.string() << " is not a well-formed picture file\n";
  return kExitFailure;
}

}  // namespace pictures
