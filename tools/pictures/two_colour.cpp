/*
 * Converts between a full-colour image and the 0 and 1 pixels of a picture, and reads colours
 * typed as hex. BitmapFromImage checks the size, collects the distinct colours, lets
 * ChooseBackground settle which one is 0 and marks the remaining pixels 1. Refusals are thrown as
 * std::invalid_argument with a text that begins in mid-sentence, for a caller to put the image's
 * name before it.
 */
#include "pictures/two_colour.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace pictures {
namespace {

// Brightness as the eye weighs the channels (ITU-R BT.601), in integers.
uint32_t Brightness(const Rgb& c) { return 299u * c[0] + 587u * c[1] + 114u * c[2]; }

std::string Hex(const Rgb& c) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t v : c) {
    text += kDigits[v >> 4];
    text += kDigits[v & 0xF];
  }
  return text;
}

// At most three distinct colours, in the order they first appear.
std::vector<Rgb> FirstColours(const RgbImage& image) {
  std::vector<Rgb> colours;
  for (const Rgb& c : image.Pixels) {
    if (std::find(colours.begin(), colours.end(), c) != colours.end()) continue;
    colours.push_back(c);
    // A third colour is enough to refuse the image, and its message shows three, so the scan stops
    // here.
    if (colours.size() == 3) break;
  }
  return colours;
}

// Needs at least one colour and at most two, which BitmapFromImage ensures by checking the size
// and the colour count first.
Rgb ChooseBackground(const std::vector<Rgb>& colours, const std::optional<Rgb>& background) {
  if (background) {
    // An image of one colour may differ from the named background: it then becomes all foreground.
    if (colours.size() == 2 && colours[0] != *background && colours[1] != *background) {
      throw std::invalid_argument("neither of its colours " + Hex(colours[0]) + " and " +
                                  Hex(colours[1]) + " is the background " + Hex(*background));
    }
    return *background;
  }
  if (colours.size() == 1) return colours[0];
  const uint32_t first = Brightness(colours[0]);
  const uint32_t second = Brightness(colours[1]);
  if (first == second) {
    throw std::invalid_argument("its colours " + Hex(colours[0]) + " and " + Hex(colours[1]) +
                                " are equally bright; name the background with --background");
  }
  // Pure red weighs 299 * 255 = 76,245 and pure blue 114 * 255 = 29,070, so in an image of these
  // two blue becomes the background.
  return first < second ? colours[0] : colours[1];
}

}  // namespace

Bitmap BitmapFromImage(const RgbImage& image, const std::optional<Rgb>& background) {
  if (image.Width != kScreenWidth || image.Height != kScreenHeight) {
    throw std::invalid_argument("it is " + std::to_string(image.Width) + "x" +
                                std::to_string(image.Height) + ", a picture is 320x200");
  }
  const std::vector<Rgb> colours = FirstColours(image);
  if (colours.size() > 2) {
    throw std::invalid_argument("it has more than two colours (" + Hex(colours[0]) + ", " +
                                Hex(colours[1]) + ", " + Hex(colours[2]) + ", ...)");
  }
  const Rgb back = ChooseBackground(colours, background);
  Bitmap picture;
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    picture.Pixels[i] = image.Pixels[i] == back ? 0 : 1;
  }
  return picture;
}

IndexedImage ImageFromBitmap(const Bitmap& picture, const Rgb& foreground) {
  IndexedImage image;
  image.Width = kScreenWidth;
  image.Height = kScreenHeight;
  // The pixels serve directly as palette indices: 0 picks the black entry and 1 the foreground, so
  // the order of the palette matters.
  image.Indices = picture.Pixels;
  image.Palette = {Rgb{0, 0, 0}, foreground};
  return image;
}

std::optional<Rgb> ParseColour(const std::string& text) {
  const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  // strtoul alone would accept signs, spaces and a 0x prefix, so each character is checked first;
  // "0x1234" has six characters but fails on the x. The unsigned char keeps std::isxdigit within
  // its defined range.
  if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(),
                                         [](unsigned char c) { return std::isxdigit(c); })) {
    return std::nullopt;
  }
  const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
  // The casts keep the low byte of each shift: FF8000 gives 255, 128, 0.
  return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
}

}  // namespace pictures
