/*
 * Reads and writes PNG files through libpng. RGB reading uses the simplified API, while indexed
 * reading and writing use the row API, whose errors arrive by longjmp. For those, the outer
 * function owns the file, the libpng structs and all buffers, and an inner function that makes the
 * risky calls holds only plain pointers and numbers. Failures come back as a message in *error.
 */
#include "pictures/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace pictures {
namespace {

struct FileCloser {
  // unique_ptr calls this only for a file that did open.
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors by longjmp; its message is kept for the caller.
struct ErrorSink {
  std::string Message;
};

// libpng requires that an error handler never returns. The text is copied into the sink first,
// then the jump lands at the setjmp of the running read or write.
void OnPngError(png_structp png, png_const_charp message) {
  static_cast<ErrorSink*>(png_get_error_ptr(png))->Message = message;
  png_longjmp(png, 1);
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// Owns libpng's two read structs. Either may be null after construction, so callers test both
// before use. png_ must stay declared before info_, whose initialiser uses it.
class PngRead {
 public:
  explicit PngRead(ErrorSink* sink)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
  png_structp png_;
  png_infop info_;
};

// The same ownership for writing; copying is barred because two owners would free the structs
// twice.
class PngWrite {
 public:
  explicit PngWrite(ErrorSink* sink)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngWrite() { png_destroy_write_struct(&png_, &info_); }
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;
  png_structp png_;
  png_infop info_;
};

// The libpng calls of a read. Everything they fill lives outside this frame,
// so a longjmp back to it leaves nothing half-changed in registers.
bool ReadIndexedRows(FILE* file, PngRead* read, IndexedImage* image, std::string* error) {
  png_structp png = read->png_;
  png_infop info = read->info_;
  // An error in any call below comes back here with a nonzero value. *error is then still empty,
  // which tells the caller to look in the sink.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    *error = "not a palette (indexed-colour) PNG";
    return false;
  }
  png_set_packing(png);  // 1, 2 and 4-bit indices become bytes
  // Must follow png_set_packing, so that the row layout takes the unpacking into account. Each row
  // is then Width bytes, one per index, as Indices expects.
  png_read_update_info(png, info);
  image->Width = static_cast<int>(png_get_image_width(png, info));
  image->Height = static_cast<int>(png_get_image_height(png, info));
  png_colorp entries = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &entries, &count);
  for (int i = 0; i < count; ++i) {
    image->Palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
  }
  image->Indices.resize(static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height));
  for (int y = 0; y < image->Height; ++y) {
    png_read_row(png, image->Indices.data() + static_cast<size_t>(y) * image->Width, nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

// The smallest depth PNG allows for a palette that can name every entry: 5 entries need 4 bits, 17
// need 8.
int BitDepthFor(size_t palette_entries) {
  if (palette_entries <= 2) return 1;
  if (palette_entries <= 4) return 2;
  if (palette_entries <= 16) return 4;
  return 8;
}

// Packs from the high bits down, as PNG requires, and rounds the row up to whole bytes. At depth 2
// the indices 1, 2, 3, 0 become 0x6C. Each index must be below 1 << depth, or its upper bits spill
// into the pixel before it.
std::vector<uint8_t> PackedRow(const IndexedImage& image, int y, int depth) {
  std::vector<uint8_t> row((static_cast<size_t>(image.Width) * depth + 7) / 8, 0);
  const uint8_t* indices = image.Indices.data() + static_cast<size_t>(y) * image.Width;
  for (int x = 0; x < image.Width; ++x) {
    const size_t bit = static_cast<size_t>(x) * depth;
    row[bit / 8] |= static_cast<uint8_t>(indices[x] << (8 - depth - bit % 8));
  }
  return row;
}

// Takes the rows and palette ready made, so that no object needing a destructor lives in a frame
// that longjmp may cut short.
bool WriteIndexedRows(FILE* file, PngWrite* write, const IndexedImage* image,
                      const std::vector<png_color>* entries,
                      const std::vector<std::vector<uint8_t>>* rows, int depth) {
  png_structp png = write->png_;
  png_infop info = write->info_;
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->Width),
               static_cast<png_uint_32>(image->Height), depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The header and palette must be set before png_write_info, which writes them out ahead of the
  // rows.
  png_set_PLTE(png, info, entries->data(), static_cast<int>(entries->size()));
  png_write_info(png, info);
  for (const std::vector<uint8_t>& row : *rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  return true;
}

// libpng's simplified reader says no more than "Read Error" for a file
// that is no PNG at all.
std::string WhyUnreadable(const std::filesystem::path& path, const char* libpng_message) {
  File file(std::fopen(path.c_str(), "rb"));
  png_byte signature[8] = {};
  if (!file) return libpng_message;
  const size_t read = std::fread(signature, 1, sizeof signature, file.get());
  return png_sig_cmp(signature, 0, read) != 0 || read == 0 ? "not a PNG file" : libpng_message;
}

}  // namespace

std::optional<RgbImage> ReadRgbPng(const std::filesystem::path& path, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = WhyUnreadable(path, png.message);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGB;
  RgbImage image;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  image.Pixels.resize(static_cast<size_t>(png.width) * png.height);
  // The RGB format has no alpha, so libpng blends transparent pixels onto this black.
  const png_color black{0, 0, 0};
  // A row stride of 0 means tightly packed rows, which matches Pixels.
  if (!png_image_finish_read(&png, &black, image.Pixels.data(), 0, nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::optional<IndexedImage> ReadIndexedPng(const std::filesystem::path& path, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open it";
    return std::nullopt;
  }
  // Cleared because an empty *error after a failed read means that libpng raised it.
  error->clear();
  // Declared before read, which keeps a pointer to it, so the sink outlives the libpng structs.
  ErrorSink sink;
  PngRead read(&sink);
  IndexedImage image;
  if (!read.png_ || !read.info_) {
    *error = "out of memory";
    return std::nullopt;
  }
  if (!ReadIndexedRows(file.get(), &read, &image, error)) {
    if (error->empty()) *error = WhyUnreadable(path, sink.Message.c_str());
    return std::nullopt;
  }
  return image;
}

bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image,
                     std::string* error) {
  const int depth = BitDepthFor(image.Palette.size());
  std::vector<std::vector<uint8_t>> rows;
  // Rows and palette are built before the file is opened, so running out of memory here leaves an
  // existing file alone.
  for (int y = 0; y < image.Height; ++y) rows.push_back(PackedRow(image, y, depth));
  std::vector<png_color> entries;
  for (const Rgb& c : image.Palette) entries.push_back({c[0], c[1], c[2]});
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot create it";
    return false;
  }
  ErrorSink sink;
  PngWrite write(&sink);
  // An empty sink means that creating the structs failed, as errors during the write go through
  // OnPngError.
  if (!write.png_ || !write.info_ ||
      !WriteIndexedRows(file.get(), &write, &image, &entries, &rows, depth)) {
    *error = sink.Message.empty() ? "out of memory" : sink.Message;
    return false;
  }
  // Buffered bytes may reach the disk only now, so the result of closing matters. release() hands
  // the file over, which keeps FileCloser from closing it again.
  if (std::fclose(file.release()) != 0) {
    *error = "cannot finish writing it";
    return false;
  }
  return true;
}

}  // namespace pictures
