/*
 * Packs a folder of PNGs into one picture data file, or writes nothing. PackCommand checks the
 * folder, reads the 37 pictures and the full-screen image, coarsens pictures on request, lays the
 * file out in memory and writes it last. Unreadable input and overflowing slots are reported on
 * `err` and end in a failure status, while a failed write is thrown to the caller.
 */
#include <array>

#include "pictures/commands.h"
#include "pictures/fit.h"
#include "pictures/layout.h"
#include "pictures/two_colour.h"
#include "support/input_file.h"
#include "support/output_file.h"

namespace pictures {
namespace {

// Nothing larger than the screen is decoded: a picture is 320x200.
constexpr PngLimits kPictureLimits{kScreenWidth, kScreenHeight};

// One picture's PNG as a picture; throws a FileError naming it.
Bitmap ReadPicture(const std::filesystem::path& path, const std::optional<Rgb>& background) {
  // The reader reports by returned string and the conversion by exception; both leave here as a
  // FileError carrying the path, so the caller has one kind to handle.
  RgbImage image;
  if (std::string error = ReadRgbPng(path, kPictureLimits, image); !error.empty())
    throw FileError(path, error);
  try {
    return BitmapFromImage(image, background);
  } catch (const std::invalid_argument& reason) {
    throw FileError(path, reason.what());
  }
}

// Every picture that can be read; each that cannot is reported on `err`.
bool ReadPictures(const PackRequest& request, std::array<Bitmap, kPictureCount>* pictures,
                  std::ostream& err) {
  bool all_read = true;
  for (int p = 1; p <= kPictureCount; ++p) {
    // `&=` does not short-circuit, so later pictures are still read, and their faults reported,
    // after one has failed.
    all_read &= ReportedFileErrors(err, [&] {
      (*pictures)[static_cast<size_t>(p - 1)] =
          ReadPicture(request.Directory / PictureFileName(p), request.Background);
    });
  }
  return all_read;
}

// Palette entries the image does not have stay black. Throws a FileError
// naming the image.
void ReadFullImage(const PackRequest& request, std::array<uint8_t, kPaletteSize>* palette,
                   std::vector<uint8_t>* indices) {
  const std::filesystem::path path = request.Directory / kFullImageFileName;
  IndexedImage image;
  if (std::string error = ReadIndexedPng(path, kPictureLimits, image); !error.empty())
    throw FileError(path, error);
  // The limits passed to the reader are only upper bounds, so the exact size has to be checked
  // here.
  if (image.Width != kScreenWidth || image.Height != kScreenHeight) {
    throw FileError(path, "it is " + std::to_string(image.Width) + "x" +
                              std::to_string(image.Height) + ", the full-screen image is 320x200");
  }
  palette->fill(0);
  // Stops at the shorter of the two palettes. Entry i fills three bytes from i * 3, so entry 2
  // goes to bytes 6, 7 and 8.
  for (size_t i = 0; i < image.Palette.size() && i < kPaletteSize / 3; ++i) {
    for (size_t c = 0; c < 3; ++c) (*palette)[i * 3 + c] = DacFromEightBit(image.Palette[i][c]);
  }
  *indices = std::move(image.Indices);
}

// The unsigned subtraction cannot wrap, because a picture is listed only when it is larger than
// its slot: 2050 bytes in a slot of 2048 is 2 too many.
void ReportOverflows(const PackRequest& request, const std::vector<SlotOverflow>& overflows,
                     std::ostream& err) {
  for (const SlotOverflow& o : overflows) {
    err << kToolName << ": picture " << o.Picture << " ("
        << (request.Directory / PictureFileName(o.Picture)).string() << ") packs to "
        << o.PackedSize << " bytes, its slot holds " << o.SlotSize << ": "
        << o.PackedSize - o.SlotSize << (o.PackedSize - o.SlotSize == 1 ? " byte" : " bytes")
        << " too many (fewer, longer runs of each colour "
        << "pack smaller; --fit merges the shortest runs until it fits)\n";
  }
}

// --fit: each picture too big for its slot coarsened until it fits, each
// change said on `out`.
void FitPictures(std::array<Bitmap, kPictureCount>& pictures, std::ostream& out) {
  for (int p = 1; p <= kPictureCount; ++p) {
    Bitmap& picture = pictures[static_cast<size_t>(p - 1)];
    const FittedPicture fitted = FitPicture(picture, PictureSlot(p).Size);
    // Zero means the picture already fitted and came back unchanged, so there is nothing to say or
    // store.
    if (fitted.MergedUpTo == 0) continue;
    out << "picture " << p << ": runs of up to " << fitted.MergedUpTo
        << (fitted.MergedUpTo == 1 ? " pixel" : " pixels") << " merged into their neighbours, "
        << fitted.PixelsChanged << " pixels changed; packs to " << fitted.PackedSize
        << " bytes of its slot's " << PictureSlot(p).Size << "\n";
    // Stored back in the caller's array, so the later packing sees the coarsened picture.
    picture = fitted.Picture;
  }
}

// One line for a folder that is not there, instead of one per missing file.
bool FolderThere(const std::filesystem::path& folder, std::ostream& err) {
  // With an error_code these calls do not throw; a folder that cannot be examined counts as not
  // there.
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  const bool exists = std::filesystem::exists(folder, error);
  err << kToolName << ": " << folder.string() << ": "
      << (exists ? "is not a folder" : "not found (no such folder)") << "\n";
  return false;
}

}  // namespace

int PackCommand(const PackRequest& request, std::ostream& out, std::ostream& err) {
  std::array<Bitmap, kPictureCount> pictures;
  std::array<uint8_t, kPaletteSize> palette{};
  std::vector<uint8_t> image;
  if (!FolderThere(request.Directory, err)) {
    err << kToolName << ": nothing written\n";
    return kExitFailure;
  }
  // Both reads finish before either result is tested, so one run reports faults in the pictures
  // and in the full-screen image together.
  const bool pictures_read = ReadPictures(request, &pictures, err);
  const bool image_read =
      ReportedFileErrors(err, [&] { ReadFullImage(request, &palette, &image); });
  if (!image_read || !pictures_read) {
    err << kToolName << ": nothing written\n";
    return kExitFailure;
  }
  // Fitting has to come before the layout, which packs the pictures as they stand. The overflow
  // check below applies with or without it.
  if (request.Fit) FitPictures(pictures, out);
  const LaidOutFile file = LayOutPictureFile(PackPictures(pictures, palette, image));
  // Must be tested before the write, since the layout leaves Bytes empty when any picture
  // overflowed.
  if (!file.Overflows.empty()) {
    ReportOverflows(request, file.Overflows, err);
    err << kToolName << ": nothing written\n";
    return kExitFailure;
  }
  if (std::string error = WriteWholeFile(request.File, file.Bytes.data(), file.Bytes.size());
      !error.empty())
    throw std::runtime_error(error);
  out << "wrote " << request.File.string() << " (" << file.Bytes.size() << " bytes)\n";
  return kExitSuccess;
}

}  // namespace pictures
