/*
 * Turns a string into a mask of inked pixels with FreeType. The constructor loads the font file
 * into State, which keeps the library, the face and the bytes together for the Font's lifetime.
 * Render walks the string with a pen, CollectGlyph gathers each glyph's dark pixels relative to
 * the baseline, and MaskOf crops them to their bounding box.
 */
#include "pictures/maker/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/input_file.h"

namespace pictures {

// A font file larger than this is not one the pictures need.
constexpr size_t kMostFontBytes = 64 << 20;

struct Font::State {
  std::vector<uint8_t> Bytes;  // FreeType reads the face from here
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  // The face goes before the library it came from, and Bytes is freed only after this body has
  // run. The null checks serve a constructor that threw halfway.
  ~State() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

Font::Font(const std::filesystem::path& path) : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->Library) != 0) throw std::runtime_error("cannot start FreeType");
  // Read as any input is, so that a pipe or a device is refused, not waited on.
  if (std::string error = ReadRegularFile(path, kMostFontBytes, state_->Bytes); !error.empty())
    throw std::runtime_error(path.string() + ": " + error);
  if (FT_New_Memory_Face(state_->Library, state_->Bytes.data(),
                         static_cast<FT_Long>(state_->Bytes.size()), 0, &state_->Face) != 0)
    throw std::runtime_error(path.string() + ": cannot read it as a font");
}

// Defined here, where State is complete, because unique_ptr needs the whole type to delete it.
Font::~Font() = default;

namespace {

struct InkedPixel {
  int X, Y;
};

// Every pixel the glyph covers at least half, at pen position (pen_x, 0 as
// the baseline).
void CollectGlyph(const FT_GlyphSlot glyph, int pen_x, std::vector<InkedPixel>* pixels) {
  const FT_Bitmap& bitmap = glyph->bitmap;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    for (unsigned column = 0; column < bitmap.width; ++column) {
      if (bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column] < 128) continue;
      // bitmap_top counts upwards from the baseline while Y grows downwards: with a top of 10, row
      // 0 lands at Y -10 and row 10 at Y 0.
      pixels->push_back({pen_x + glyph->bitmap_left + static_cast<int>(column),
                         -glyph->bitmap_top + static_cast<int>(row)});
    }
  }
}

// No ink gives a 0x0 mask. Both edges are inclusive, so ink from X 3 to X 7 is 5 wide. Pixels
// shared by two glyphs simply set the same cell twice.
TextMask MaskOf(const std::vector<InkedPixel>& pixels) {
  TextMask mask;
  if (pixels.empty()) return mask;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const InkedPixel& p : pixels) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  mask.Width = right - left + 1;
  mask.Height = bottom - top + 1;
  mask.Pixels.assign(static_cast<size_t>(mask.Width) * mask.Height, 0);
  for (const InkedPixel& p : pixels) {
    mask.Pixels[static_cast<size_t>((p.Y - top) * mask.Width + (p.X - left))] = 1;
  }
  return mask;
}

}  // namespace

TextMask Font::Render(const std::string& text, int pixel_size, int extra_spacing) const {
  FT_Face face = state_->Face;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
  std::vector<InkedPixel> pixels;
  int pen_x = 0;
  FT_UInt previous = 0;
  // Unsigned, so that a byte above 127 does not become a negative character code.
  for (unsigned char c : text) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (previous != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kerning;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
      pen_x += static_cast<int>(kerning.x >> 6);
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
    CollectGlyph(face->glyph, pen_x, &pixels);
    // Advances are in 1/64 pixel, so 640 moves the pen by 10. The spacing added after the last
    // letter has no effect, since MaskOf crops to the ink.
    pen_x += static_cast<int>(face->glyph->advance.x >> 6) + extra_spacing;
    previous = index;
  }
  return MaskOf(pixels);
}

}  // namespace pictures
