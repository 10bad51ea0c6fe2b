// Words drawn with a TrueType font, as two-colour pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pictures {

// The pixels a string covers, cut to its inked box.
struct TextMask {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // 1 where ink
  bool At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)] != 0; }
};

class Font {
 public:
  // Throws std::runtime_error, saying why, when the file is no font.
  explicit Font(const std::filesystem::path& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // `text` in ASCII at `pixel_size` pixels to the em, with the font's
  // spacing plus `extra_spacing` pixels between letters.
  TextMask Render(const std::string& text, int pixel_size, int extra_spacing = 0) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pictures
