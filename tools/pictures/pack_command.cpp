#include <array>

#include "hosts/common/input_file.h"
#include "hosts/common/output_file.h"
#include "pictures/commands.h"
#include "pictures/layout.h"
#include "pictures/two_colour.h"

namespace pictures {
namespace {

// Nothing larger than the screen is decoded: a picture is 320x200.
constexpr PngLimits kPictureLimits{kScreenWidth, kScreenHeight};

bool ReadPictures(const PackRequest& request, std::array<Bitmap, kPictureCount>* pictures,
                  std::ostream& err) {
  bool all_read = true;
  for (int p = 1; p <= kPictureCount; ++p) {
    const std::filesystem::path path = request.Directory / PictureFileName(p);
    RgbImage image;
    std::string error = ReadRgbPng(path, kPictureLimits, image);
    std::optional<Bitmap> picture;
    if (error.empty()) picture = BitmapFromImage(image, request.Background, &error);
    if (!picture) {
      ReportFileProblem(err, path, error);
      all_read = false;
      continue;
    }
    (*pictures)[static_cast<size_t>(p - 1)] = std::move(*picture);
  }
  return all_read;
}

// Palette entries the image does not have stay black.
bool ReadFullImage(const PackRequest& request, std::array<uint8_t, kPaletteSize>* palette,
                   std::vector<uint8_t>* indices, std::ostream& err) {
  const std::filesystem::path path = request.Directory / kFullImageFileName;
  IndexedImage read;
  std::string error = ReadIndexedPng(path, kPictureLimits, read);
  std::optional<IndexedImage> image;
  if (error.empty()) image = std::move(read);
  if (image && (image->Width != kScreenWidth || image->Height != kScreenHeight)) {
    error = "it is " + std::to_string(image->Width) + "x" + std::to_string(image->Height) +
            ", the full-screen image is 320x200";
    image.reset();
  }
  if (!image) {
    ReportFileProblem(err, path, error);
    return false;
  }
  palette->fill(0);
  for (size_t i = 0; i < image->Palette.size() && i < 256; ++i) {
    for (size_t c = 0; c < 3; ++c) (*palette)[i * 3 + c] = DacFromEightBit(image->Palette[i][c]);
  }
  *indices = std::move(image->Indices);
  return true;
}

void ReportOverflows(const PackRequest& request, const std::vector<SlotOverflow>& overflows,
                     std::ostream& err) {
  for (const SlotOverflow& o : overflows) {
    err << kToolName << ": picture " << o.Picture << " ("
        << (request.Directory / PictureFileName(o.Picture)).string() << ") packs to "
        << o.PackedSize << " bytes, its slot holds " << o.SlotSize << "\n";
  }
}

}  // namespace

int PackCommand(const PackRequest& request, std::ostream& out, std::ostream& err) {
  std::array<Bitmap, kPictureCount> pictures;
  std::array<uint8_t, kPaletteSize> palette{};
  std::vector<uint8_t> image;
  const bool pictures_read = ReadPictures(request, &pictures, err);
  if (!ReadFullImage(request, &palette, &image, err) || !pictures_read) {
    err << kToolName << ": nothing written\n";
    return kExitFailure;
  }
  const LaidOutFile file = LayOutPictureFile(PackPictures(pictures, palette, image));
  if (!file.Overflows.empty()) {
    ReportOverflows(request, file.Overflows, err);
    err << kToolName << ": nothing written\n";
    return kExitFailure;
  }
  if (std::string error = WriteWholeFile(request.File, file.Bytes.data(), file.Bytes.size());
      !error.empty()) {
    err << kToolName << ": " << error << "\n";
    return kExitFailure;
  }
  out << "wrote " << request.File.string() << " (" << file.Bytes.size() << " bytes)\n";
  return kExitSuccess;
}

}  // namespace pictures
