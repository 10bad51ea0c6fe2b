/*
 * Encodes pictures as PNG in memory and writes the finished bytes to files. EncodePng tries
 * one-byte palette indices and falls back to three-byte RGB beyond 256 colours, while
 * EncodeIndexedPng takes indices and colours as they come. Both describe the picture by row
 * pointers and share one libpng routine. A failed encoding travels as an empty vector, which
 * WritePngFile turns into a message.
 */
#include "hosts/record/png_file.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kCompressionLevel = 1;
constexpr size_t kFirstReserve = 32 * 1024;  // most of the show's frames fit

// The pixels as palette indices, when there are few enough colours.
class Palette {
 public:
  // Returns false as soon as a 257th colour turns up.
  bool Index(const uint32_t* pixels, size_t count, std::vector<uint8_t>& indices) {
    indices.resize(count);
    for (size_t i = 0; i < count; ++i) {
      int index = Find(pixels[i]);
      if (index < 0) return false;
      indices[i] = static_cast<uint8_t>(index);
    }
    return true;
  }
  const std::vector<png_color>& Colours() const { return colours_; }

 private:
  static constexpr size_t kSlots = 1024;       // a quarter full at most
  static constexpr uint32_t kUsed = 1u << 24;  // marks a slot; pixels use 24 bits

  // Looks the colour up by linear probing and adds it when missing. The search ends because at
  // most 256 of the 1024 slots are ever taken.
  int Find(uint32_t pixel) {
    // The mark keeps black from giving key 0, which means an empty slot. The top byte is ignored:
    // 0xFF000000 and 0 both become 0x01000000.
    const uint32_t key = (pixel & 0xFFFFFF) | kUsed;
    // The product wraps at 32 bits and its top 10 bits choose the slot, so the shift and kSlots
    // must change together.
    size_t slot = (key * 2654435761u) >> 22;
    while (keys_[slot] != 0) {
      if (keys_[slot] == key) return values_[slot];
      slot = (slot + 1) % kSlots;
    }
    // Tested after the search, so the 256 known colours are still found in a full palette.
    if (colours_.size() == 256) return -1;
    keys_[slot] = key;
    values_[slot] = static_cast<uint8_t>(colours_.size());
    colours_.push_back(png_color{static_cast<png_byte>(pixel >> 16),
                                 static_cast<png_byte>(pixel >> 8), static_cast<png_byte>(pixel)});
    return values_[slot];
  }

  std::array<uint32_t, kSlots> keys_{};
  std::array<uint8_t, kSlots> values_{};
  std::vector<png_color> colours_;
};

// Borrows the palette and the rows: their buffers must outlive the encoding. The palette fields
// are read only for the palette colour type.
struct PngRows {
  uint16_t Width, Height;
  int ColourType;
  const png_color* Palette;
  int PaletteSize;
  std::vector<png_bytep> Rows;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp: nothing in here has a destructor.
bool Encode(std::vector<uint8_t>& bytes, const PngRows& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in a later call returns here with a nonzero value, and both structures are
  // freed.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
  png_set_compression_level(png, kCompressionLevel);
  // The show's frames are long runs of few colours: run-length matching alone
  // packs them nearly as well as full deflate, several times faster.
  png_set_compression_strategy(png, Z_RLE);
  // Unfiltered rows keep equal neighbouring bytes equal, which leaves the runs for Z_RLE to find.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, image.Width, image.Height, 8, image.ColourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (image.ColourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, image.Palette, image.PaletteSize);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(image.Rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Owns the vector outside the function that longjmp leaves, and clears a partial picture so that
// empty means failure.
std::vector<uint8_t> Encoded(const PngRows& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kFirstReserve);
  if (!Encode(bytes, image)) bytes.clear();
  return bytes;
}

}  // namespace

std::string WritePngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png) {
  // Checked before fopen, so a failed encoding does not truncate a file already there.
  if (png.empty()) return "cannot write " + path.string() + ": the picture could not be encoded";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "cannot create " + path.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Closes even after a short write; buffered bytes may fail only at this point, so both results
  // count.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return "cannot write " + path.string();
  return {};
}

// Reads all 256 entries of `colours`, used or not. The rows point straight into `indices`, without
// a copy.
std::vector<uint8_t> EncodeIndexedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                      const uint32_t* colours) {
  std::array<png_color, 256> palette;
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] =
        png_color{static_cast<png_byte>(colours[i] >> 16), static_cast<png_byte>(colours[i] >> 8),
                  static_cast<png_byte>(colours[i])};
  PngRows image{width, height, PNG_COLOR_TYPE_PALETTE, palette.data(), 256, {}};
  for (uint16_t y = 0; y < height; ++y)
    image.Rows.push_back(const_cast<png_bytep>(indices + size_t{y} * width));
  return Encoded(image);
}

std::vector<uint8_t> EncodePng(uint16_t width, uint16_t height, const uint32_t* pixels) {
  const size_t count = size_t{width} * height;
  Palette palette;
  std::vector<uint8_t> bytes;
  PngRows image{width, height, PNG_COLOR_TYPE_PALETTE, nullptr, 0, {}};
  size_t row_bytes = width;
  if (palette.Index(pixels, count, bytes)) {
    image.Palette = palette.Colours().data();
    image.PaletteSize = static_cast<int>(palette.Colours().size());
  } else {
    image.ColourType = PNG_COLOR_TYPE_RGB;
    row_bytes = size_t{width} * 3;
    // Reuses the vector that the abandoned indexing partly filled; the loop overwrites every byte.
    bytes.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
      bytes[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
      bytes[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
      bytes[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
  }
  // Row pointers are taken only now because the resize above may move the bytes. A row 320 pixels
  // wide takes 320 bytes as indices or 960 as RGB.
  for (uint16_t y = 0; y < height; ++y) image.Rows.push_back(bytes.data() + y * row_bytes);
  return Encoded(image);
}

std::string WritePng(const std::filesystem::path& path, uint16_t width, uint16_t height,
                     const uint32_t* pixels) {
  return WritePngFile(path, EncodePng(width, height, pixels));
}

std::string WriteIndexedPng(const std::filesystem::path& path, uint16_t width, uint16_t height,
                            const uint8_t* indices, const uint32_t* colours) {
  return WritePngFile(path, EncodeIndexedPng(width, height, indices, colours));
}
