/*
 * Turns a picture data file back into PNG images. ReadWellFormed inspects the bytes before
 * decoding them, and UnpackCommand builds the whole set in memory before writing it with one call,
 * so a malformed file leaves the directory untouched.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pictures/commands.h"
#include "pictures/layout.h"
#include "pictures/two_colour.h"

namespace pictures {

IndexedImage FullImageOf(const DecodedFile& decoded) {
  IndexedImage image;
  image.Width = kScreenWidth;
  image.Height = kScreenHeight;
  image.Indices = decoded.Image;
  // The stored palette is flat, three bytes to a colour, and kPaletteSize counts bytes: colour n
  // comes from bytes 3n to 3n + 2.
  for (size_t i = 0; i < kPaletteSize; i += 3) {
    image.Palette.push_back({EightBitFromDac(decoded.Palette[i]),
                             EightBitFromDac(decoded.Palette[i + 1]),
                             EightBitFromDac(decoded.Palette[i + 2])});
  }
  return image;
}

// Lists every problem found, not just the first, and then returns nothing. A file that cannot be
// read at all throws from ReadInputFile instead.
std::optional<DecodedFile> ReadWellFormed(const std::filesystem::path& file, std::ostream& err) {
  const std::vector<uint8_t> bytes = ReadInputFile(file);
  const FileReport report = InspectPictureFile(bytes);
  if (!report.WellFormed()) {
    for (const std::string& problem : report.Problems) ReportProblem(err, FileError(file, problem));
    err << kToolName << ": nothing written\n";
    return std::nullopt;
  }
  return DecodePictureFile(bytes);
}

int UnpackCommand(const std::filesystem::path& file, const std::filesystem::path& directory,
                  std::ostream& out, std::ostream& err) {
  const std::optional<DecodedFile> read = ReadWellFormed(file, err);
  if (!read) return kExitFailure;
  const DecodedFile& decoded = *read;
  std::vector<std::pair<std::string, IndexedImage>> set;
  for (int p = 1; p <= kPictureCount; ++p) {
    // Pictures are numbered from 1 but stored from 0, so picture-01.png comes from Pictures[0].
    const Bitmap& picture = decoded.Pictures[static_cast<size_t>(p - 1)];
    set.emplace_back(PictureFileName(p), ImageFromBitmap(picture, kFlashColour));
  }
  set.emplace_back(kFullImageFileName, FullImageOf(decoded));
  WritePictureSet(directory, set);
  out << "wrote " << kPictureCount << " pictures and " << kFullImageFileName << " into "
      << directory.string() << "\n";
  return kExitSuccess;
}

}  // namespace pictures
