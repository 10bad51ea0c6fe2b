#include "support/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <iterator>
#include <vector>

#include "support/frame_checksums.h"
#include "support/output_file.h"

namespace {

constexpr int kCompressionLevel = 1;
constexpr size_t kFirstReserve = 32 * 1024;  // most of the show's frames fit

png_color PngColour(uint32_t rgb) {
  return png_color{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                   static_cast<png_byte>(rgb)};
}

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

  int Find(uint32_t pixel) {
    const uint32_t key = (pixel & 0xFFFFFF) | kUsed;
    size_t slot = (key * 2654435761u) >> 22;
    while (keys_[slot] != 0) {
      if (keys_[slot] == key) return values_[slot];
      slot = (slot + 1) % kSlots;
    }
    if (colours_.size() == 256) return -1;
    keys_[slot] = key;
    values_[slot] = static_cast<uint8_t>(colours_.size());
    colours_.push_back(PngColour(pixel));
    return values_[slot];
  }

  std::array<uint32_t, kSlots> keys_{};
  std::array<uint8_t, kSlots> values_{};
  std::vector<png_color> colours_;
};

struct PngRows {
  uint32_t Width, Height;
  int ColourType;
  const png_color* Palette;
  int PaletteSize;
  std::vector<png_bytep> Rows;
  int BitDepth = 8;
  bool Small = false;  // for people: full compression, libpng's own filters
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
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
  if (image.Small) {
    png_set_compression_level(png, 9);
  } else {
    png_set_compression_level(png, kCompressionLevel);
    // The show's frames are long runs of few colours: run-length matching
    // alone packs them nearly as well as full deflate, several times faster.
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_set_IHDR(png, info, image.Width, image.Height, image.BitDepth, image.ColourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (image.ColourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, image.Palette, image.PaletteSize);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(image.Rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// A frame's PNG as libpng writes it with the settings above, put together by
// hand: libpng adds nothing to these but its own copy of every row, and done
// here the compressed indices can serve every frame that has them.
constexpr size_t kIdatBytes = 8192;  // libpng's compression buffer: one IDAT chunk each
// Below this much image data libpng narrows zlib's window: it writes those.
constexpr size_t kMostDataForLibpng = 16384;

void PutUint32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& bytes, const char (&type)[5], const uint8_t* data,
              size_t size) {
  PutUint32(bytes, static_cast<uint32_t>(size));
  const size_t start = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data, data + size);
  const auto* checked = bytes.data() + start;
  PutUint32(bytes, FrameCrc32(0, checked, size + 4));
}

int BitDepthFor(size_t palette_entries) {
  if (palette_entries <= 2) return 1;
  if (palette_entries <= 4) return 2;
  if (palette_entries <= 16) return 4;
  return 8;
}

std::vector<uint8_t> PackedRows(uint16_t width, uint16_t height, const uint8_t* pixels, int depth,
                                size_t& row_bytes) {
  row_bytes = (size_t{width} * depth + 7) / 8;
  std::vector<uint8_t> rows(row_bytes * height, 0);
  for (uint16_t y = 0; y < height; ++y) {
    const uint8_t* indices = pixels + size_t{y} * width;
    uint8_t* row = rows.data() + y * row_bytes;
    for (uint16_t x = 0; x < width; ++x) {
      const size_t bit = static_cast<size_t>(x) * depth;
      row[bit / 8] |= static_cast<uint8_t>(indices[x] << (8 - depth - bit % 8));
    }
  }
  return rows;
}

std::vector<uint8_t> Encoded(const PngRows& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kFirstReserve);
  if (!Encode(bytes, image)) bytes.clear();
  return bytes;
}

}  // namespace

std::string WritePngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png) {
  if (png.empty()) return "cannot write " + path.string() + ": the picture could not be encoded";
  return WriteWholeFile(path, png.data(), png.size());
}

std::string WriteNewPngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png) {
  if (png.empty()) return "cannot write " + path.string() + ": the picture could not be encoded";
  return WriteNewFile(path, png.data(), png.size());
}

bool IndexPixels(const uint32_t* pixels, size_t count, std::vector<uint8_t>& indices,
                 std::vector<uint32_t>& colours) {
  Palette palette;
  if (!palette.Index(pixels, count, indices)) return false;
  colours.clear();
  for (const png_color& c : palette.Colours())
    colours.push_back(uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
  return true;
}

// zlib's deflate data with the frames' settings, wrapped here as zlib wraps
// it: the header, whose window, level flags (none for run-length matching)
// and check bits follow from those settings, and the Adler-32 of the rows,
// summed many bytes at a time where zlib's takes one (FrameAdler32).
std::vector<uint8_t> CompressFrameIndices(uint16_t width, uint16_t height, const uint8_t* indices) {
  static constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
  constexpr size_t kFirstOutput = 8 * 1024;  // most pictures need no more
  const size_t data_size = (size_t{width} + 1) * height;
  if (width == 0 || height == 0 || data_size <= kMostDataForLibpng) return {};
  z_stream stream{};
  if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return {};
  // Grown as zlib fills it: a buffer of the worst case's size was ten times
  // what the show's pictures need, and all of it was touched.
  std::vector<uint8_t> compressed(kFirstOutput);
  std::copy(std::begin(kZlibHeader), std::end(kZlibHeader), compressed.begin());
  size_t used = sizeof kZlibHeader;
  uint32_t adler = 1;
  // Hands zlib `size` bytes, or finishes the stream; deflate's output does
  // not depend on how its input or its output space is split.
  auto pack = [&](uint8_t* data, size_t size, int flush) {
    adler = FrameAdler32(adler, data, size);
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
      if (used == compressed.size()) compressed.resize(compressed.size() * 2);
      stream.next_out = compressed.data() + used;
      stream.avail_out = static_cast<uInt>(compressed.size() - used);
      const int status = deflate(&stream, flush);
      used = compressed.size() - stream.avail_out;
      if (status == Z_STREAM_END) return true;
      if (status != Z_OK && status != Z_BUF_ERROR) return false;
      if (flush == Z_NO_FLUSH && stream.avail_in == 0 && stream.avail_out != 0) return true;
    }
  };
  // The rows each after its filter byte, as libpng hands them to zlib, but
  // many at a time: a call of deflate for every row cost about as much as
  // packing it.
  std::array<uint8_t, 16384> block;
  size_t filled = 0;
  bool ok = true;
  auto put = [&](const uint8_t* data, size_t size) {
    while (size != 0 && ok) {
      if (filled == block.size()) {
        ok = pack(block.data(), filled, Z_NO_FLUSH);
        filled = 0;
      }
      const size_t part = std::min(size, block.size() - filled);
      std::copy_n(data, part, block.data() + filled);
      filled += part;
      data += part;
      size -= part;
    }
  };
  static constexpr uint8_t kNoFilter = 0;
  for (uint16_t y = 0; y < height && ok; ++y) {
    put(&kNoFilter, 1);
    put(indices + size_t{y} * width, width);
  }
  ok = ok && pack(block.data(), filled, Z_FINISH);
  deflateEnd(&stream);
  if (!ok) return {};
  compressed.resize(used);
  for (int shift = 24; shift >= 0; shift -= 8)
    compressed.push_back(static_cast<uint8_t>(adler >> shift));
  compressed.shrink_to_fit();  // kept for later frames
  return compressed;
}

std::vector<uint8_t> PalettedPngFromCompressed(uint16_t width, uint16_t height,
                                               const uint32_t* colours, size_t count,
                                               const std::vector<uint8_t>& compressed) {
  static constexpr uint8_t kSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> bytes(std::begin(kSignature), std::end(kSignature));
  bytes.reserve(compressed.size() + 3 * count + 64 + 12 * (compressed.size() / kIdatBytes + 1));
  std::vector<uint8_t> header;
  PutUint32(header, width);
  PutUint32(header, height);
  // 8 bits, palette, deflate, no filtering method of its own, not interlaced.
  header.insert(header.end(), {8, PNG_COLOR_TYPE_PALETTE, 0, 0, 0});
  PutChunk(bytes, "IHDR", header.data(), header.size());
  std::vector<uint8_t> palette;
  for (size_t i = 0; i < count; ++i) {
    palette.insert(palette.end(),
                   {static_cast<uint8_t>(colours[i] >> 16), static_cast<uint8_t>(colours[i] >> 8),
                    static_cast<uint8_t>(colours[i])});
  }
  PutChunk(bytes, "PLTE", palette.data(), palette.size());
  for (size_t at = 0; at < compressed.size(); at += kIdatBytes) {
    PutChunk(bytes, "IDAT", compressed.data() + at, std::min(kIdatBytes, compressed.size() - at));
  }
  PutChunk(bytes, "IEND", nullptr, 0);
  return bytes;
}

std::vector<uint8_t> EncodePalettedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                       const uint32_t* colours, size_t count) {
  if (count >= 1 && count <= 256) {
    const std::vector<uint8_t> compressed = CompressFrameIndices(width, height, indices);
    if (!compressed.empty()) {
      return PalettedPngFromCompressed(width, height, colours, count, compressed);
    }
  }
  return EncodePalettedPngWithLibpng(width, height, indices, colours, count);
}

std::vector<uint8_t> EncodePalettedPngWithLibpng(uint16_t width, uint16_t height,
                                                 const uint8_t* indices, const uint32_t* colours,
                                                 size_t count) {
  std::array<png_color, 256> palette;
  for (size_t i = 0; i < count; ++i) palette[i] = PngColour(colours[i]);
  PngRows image{width, height, PNG_COLOR_TYPE_PALETTE, palette.data(), static_cast<int>(count), {}};
  for (uint16_t y = 0; y < height; ++y)
    image.Rows.push_back(const_cast<png_bytep>(indices + size_t{y} * width));
  return Encoded(image);
}

std::vector<uint8_t> EncodeIndexedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                      const uint32_t* colours) {
  return EncodePalettedPng(width, height, indices, colours, 256);
}

std::vector<uint8_t> EncodePng(uint16_t width, uint16_t height, const uint32_t* pixels) {
  const size_t count = size_t{width} * height;
  std::vector<uint8_t> bytes;
  if (std::vector<uint32_t> colours; IndexPixels(pixels, count, bytes, colours)) {
    return EncodePalettedPng(width, height, bytes.data(), colours.data(), colours.size());
  }
  PngRows image{width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, {}};
  const size_t row_bytes = size_t{width} * 3;
  bytes.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    bytes[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    bytes[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    bytes[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  for (uint16_t y = 0; y < height; ++y) image.Rows.push_back(bytes.data() + y * row_bytes);
  return Encoded(image);
}

std::vector<uint8_t> EncodeSmallPalettePng(uint16_t width, uint16_t height, const uint8_t* indices,
                                           const uint32_t* colours, size_t count) {
  const int depth = BitDepthFor(count);
  size_t row_bytes = 0;
  std::vector<uint8_t> rows = PackedRows(width, height, indices, depth, row_bytes);
  std::vector<png_color> entries;
  for (size_t i = 0; i < count; ++i) entries.push_back(PngColour(colours[i]));
  PngRows png{width, height, PNG_COLOR_TYPE_PALETTE, entries.data(), static_cast<int>(count), {},
              depth, true};
  for (uint16_t y = 0; y < height; ++y) png.Rows.push_back(rows.data() + y * row_bytes);
  return Encoded(png);
}
