/*
 * Fills three memory blocks from one data file, which is opened, read front to back and closed
 * again. A nonzero error at a step ends the run with that step's own location, so the later steps
 * can count on the earlier ones.
 */
#include "driver/picture_file.h"

#include "driver/failure.h"
#include "driver/file_names.h"
#include "platform/platform.h"
#include "show/picture_format.h"
#include "show/show.h"

namespace {

void ReadPart(FileHandle file, MemoryBlock block, uint32_t size, uint16_t location) {
  uint16_t error = FileReadBlock(file, block, 0, size);
  if (error != 0) RuntimeFailureReport(error, location);
}

}  // namespace

void ReadPictureFile() {
  FileHandle file;
  uint16_t error = FileOpenRead(kPictureFileName, &file);
  if (error != 0) RuntimeFailureReport(error, kLocationPictureOpen);
  // The parts one after the other, in the file's order (show/picture_format.h);
  // whatever follows them stays unread.
  static_assert(kFullPaletteOffset == kPictureBlockOffset + kPictureBlockSize &&
                kFullImageOffset == kFullPaletteOffset + kFullPaletteSize);
  ReadPart(file, PictureBlock, kPictureBlockSize, kLocationPictureBlock);
  ReadPart(file, FullPalette, kFullPaletteSize, kLocationPicturePalette);
  // FullImage must have its memory by now; StartUp allocates it before it calls this function.
  ReadPart(file, FullImage, kFullImageSize, kLocationPictureImage);
  error = FileClose(file);
  if (error != 0) RuntimeFailureReport(error, kLocationPictureClose);
}
