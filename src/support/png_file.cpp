/*
 * Loads palette and true-colour PNGs into plain structs and writes palette pictures back through
 * the encoder. Both readers take the whole file into memory, check its signature, then hold the
 * header's size against the limits before a pixel buffer is allocated. The RGB reader uses
 * libpng's simplified API, which reports failure by return value. The indexed reader uses the row
 * API, where a failure jumps out of DecodeIndexed and leaves its message in a sink owned by the
 * caller.
 */
#include "support/png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/input_file.h"
#include "support/png_encoder.h"

namespace {

// The bytes of a PNG file, read from memory by libpng.
struct MemoryInput {
  const std::vector<uint8_t>* Bytes;
  size_t At = 0;
};

// At never passes the size, so the subtraction cannot wrap: with 100 bytes and At at 90, a count
// of 11 is refused. png_error does not return, so the copy is not reached then.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > input->Bytes->size() - input->At) png_error(png, "the file ends early");
  std::memcpy(out, input->Bytes->data() + input->At, count);
  input->At += count;
}

struct ErrorSink {
  std::string Message;
};

// libpng requires that an error handler not return. The message is copied before the jump, which
// lands at the setjmp in DecodeIndexed.
void OnPngError(png_structp png, png_const_charp message) {
  static_cast<ErrorSink*>(png_get_error_ptr(png))->Message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

std::string ReadPngFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  if (std::string error = ReadRegularFile(path, kMostPngFileBytes, bytes); !error.empty())
    return error;
  // The length test comes first because png_sig_cmp reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return "not a PNG file";
  return {};
}

std::string TooLarge(uint32_t width, uint32_t height, const PngLimits& limits) {
  return "is " + std::to_string(width) + "x" + std::to_string(height) + ", larger than " +
         std::to_string(limits.MostWidth) + "x" + std::to_string(limits.MostHeight);
}

bool WithinLimits(uint32_t width, uint32_t height, const PngLimits& limits) {
  return width <= static_cast<uint32_t>(limits.MostWidth) &&
         height <= static_cast<uint32_t>(limits.MostHeight);
}

// The libpng calls of an indexed read; everything they fill lives outside
// this frame, so a longjmp back to it leaves nothing half-changed.
bool DecodeIndexed(png_structp png, png_infop info, MemoryInput* input, const PngLimits* limits,
                   IndexedImage* image, std::string* error) {
  // A later libpng failure comes back here with a nonzero value. The error string is still empty
  // then, which tells ReadIndexedPng to use the sink's message.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, input, ReadFromMemory);
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  if (!WithinLimits(width, height, *limits)) {
    *error = TooLarge(width, height, *limits);
    return false;
  }
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    *error = "not a palette (indexed-colour) PNG";
    return false;
  }
  png_set_packing(png);  // 1, 2 and 4-bit indices become bytes
  // Brings the row layout in line with the packing, so that a row is width bytes long, the stride
  // used below.
  png_read_update_info(png, info);
  image->Width = static_cast<int>(width);
  image->Height = static_cast<int>(height);
  png_colorp entries = nullptr;
  int count = 0;
  // entries points into libpng's own storage, so the colours are copied before the caller destroys
  // the read struct.
  png_get_PLTE(png, info, &entries, &count);
  for (int i = 0; i < count; ++i)
    image->Palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
  image->Indices.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    png_read_row(png, image->Indices.data() + static_cast<size_t>(y) * width, nullptr);
  // Reads on to the end chunk, so a file cut off behind its last row still fails.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::string ReadRgbPng(const std::filesystem::path& path, const PngLimits& limits,
                       RgbImage& image) {
  std::vector<uint8_t> bytes;
  if (std::string error = ReadPngFile(path, bytes); !error.empty()) return error;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return png.message;
  if (!WithinLimits(png.width, png.height, limits)) {
    // This frees libpng's state only; width and height stay readable for the message.
    png_image_free(&png);
    return TooLarge(png.width, png.height, limits);
  }
  png.format = PNG_FORMAT_RGB;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  // Rgb is three packed bytes, matching PNG_FORMAT_RGB, and the row stride of 0 below means rows
  // without gaps.
  image.Pixels.assign(static_cast<size_t>(png.width) * png.height, Rgb{});
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&png, &black, image.Pixels.data(), 0, nullptr)) {
    std::string error = png.message;
    png_image_free(&png);
    return error;
  }
  return {};
}

std::string ReadIndexedPng(const std::filesystem::path& path, const PngLimits& limits,
                           IndexedImage& image) {
  std::vector<uint8_t> bytes;
  if (std::string error = ReadPngFile(path, bytes); !error.empty()) return error;
  ErrorSink sink;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  MemoryInput input{&bytes};
  std::string error;
  const bool read = info != nullptr && DecodeIndexed(png, info, &input, &limits, &image, &error);
  // Runs on every outcome, since it also accepts structs that could not be created.
  png_destroy_read_struct(&png, &info, nullptr);
  if (read) return {};
  if (!error.empty()) return error;
  // A refusal from DecodeIndexed was returned above; with no libpng message either, creating a
  // struct is taken to have failed.
  return sink.Message.empty() ? "out of memory" : sink.Message;
}

std::string WritePalettePng(const std::filesystem::path& path, const IndexedImage& image) {
  // The encoder takes 16-bit sizes and a 256-colour palette; larger is refused.
  if (image.Width > UINT16_MAX || image.Height > UINT16_MAX || image.Palette.size() > 256)
    return "cannot write " + path.string() + ": the picture is too large for a palette PNG";
  std::vector<uint32_t> colours;
  // Packs to 0x00RRGGBB: {0x12, 0x34, 0x56} becomes 0x00123456.
  for (const Rgb& c : image.Palette)
    colours.push_back(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
  return WritePngFile(
      path,
      EncodeSmallPalettePng(static_cast<uint16_t>(image.Width), static_cast<uint16_t>(image.Height),
                            image.Indices.data(), colours.data(), colours.size()));
}
