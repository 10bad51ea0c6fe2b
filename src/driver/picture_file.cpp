#include "driver/picture_file.h"

#include "driver/driver.h"
#include "machine/platform.h"
#include "show/show.h"

namespace {

constexpr const char* kPictureFileName = "quarrytn.dat";

void ReadPart(FileHandle file, MemoryBlock block, uint32_t size, uint16_t location) {
  uint16_t error = FileReadBlock(file, block, 0, size);
  if (error != 0) RuntimeFailureReport(error, location);
}

}  // namespace

void ReadPictureFile() {
  FileHandle file;
  uint16_t error = FileOpenRead(kPictureFileName, &file);
  if (error != 0) RuntimeFailureReport(error, kLocationPictureOpen);
  // Whatever follows the three parts stays unread.
  ReadPart(file, PictureBlock, kPictureBlockSize, kLocationPictureBlock);
  ReadPart(file, FullPalette, kFullPaletteSize, kLocationPicturePalette);
  ReadPart(file, FullImage, kFullImageSize, kLocationPictureImage);
  error = FileClose(file);
  if (error != 0) RuntimeFailureReport(error, kLocationPictureClose);
}
