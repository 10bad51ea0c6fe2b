#include <system_error>

#include "pictures/commands.h"
#include "pictures/layout.h"
#include "pictures/two_colour.h"

namespace pictures {
namespace {

IndexedImage FullImageOf(const DecodedFile& decoded) {
  IndexedImage image;
  image.Width = kScreenWidth;
  image.Height = kScreenHeight;
  image.Indices = decoded.Image;
  for (size_t i = 0; i < kPaletteSize; i += 3) {
    image.Palette.push_back({EightBitFromDac(decoded.Palette[i]),
                             EightBitFromDac(decoded.Palette[i + 1]),
                             EightBitFromDac(decoded.Palette[i + 2])});
  }
  return image;
}

bool WritePng(const std::filesystem::path& path, const IndexedImage& image, std::ostream& err) {
  const std::string error = WritePalettePng(path, image);
  if (error.empty()) return true;
  err << kToolName << ": " << error << "\n";
  return false;
}

}  // namespace

int UnpackCommand(const std::filesystem::path& file, const std::filesystem::path& directory,
                  std::ostream& out, std::ostream& err) {
  const std::optional<std::vector<uint8_t>> bytes = ReadInputFile(file, err);
  if (!bytes) return kExitFailure;
  const FileReport report = InspectPictureFile(*bytes);
  if (!report.WellFormed()) {
    for (const std::string& problem : report.Problems) {
      ReportFileProblem(err, file, problem);
    }
    err << kToolName << ": nothing written\n";
    return kExitFailure;
  }
  std::error_code code;
  std::filesystem::create_directories(directory, code);
  if (code) {
    err << kToolName << ": " << directory.string() << ": cannot create the folder\n";
    return kExitFailure;
  }
  const DecodedFile decoded = DecodePictureFile(*bytes);
  for (int p = 1; p <= kPictureCount; ++p) {
    const Bitmap& picture = decoded.Pictures[static_cast<size_t>(p - 1)];
    if (!WritePng(directory / PictureFileName(p), ImageFromBitmap(picture, kFlashColour), err)) {
      return kExitFailure;
    }
  }
  if (!WritePng(directory / kFullImageFileName, FullImageOf(decoded), err)) return kExitFailure;
  out << "wrote " << kPictureCount << " pictures and " << kFullImageFileName << " into "
      << directory.string() << "\n";
  return kExitSuccess;
}

}  // namespace pictures
