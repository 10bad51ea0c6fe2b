// Between a person's two-colour image and a picture's background and
// foreground.
#pragma once

#include <optional>
#include <string>

#include "pictures/bitmap.h"
#include "support/png_file.h"

namespace pictures {

// The darker colour becomes background, the lighter foreground, unless
// `background` names the background colour. An image of one colour is
// empty, or all foreground when `background` names another colour. Two
// colours equally bright need `background`. Throws std::invalid_argument with
// a one-line reason when the image is no such picture.
Bitmap BitmapFromImage(const RgbImage& image, const std::optional<Rgb>& background);

// The picture as the show draws it in its first phase: foreground in
// `foreground` on black.
IndexedImage ImageFromBitmap(const Bitmap& picture, const Rgb& foreground);

// "RRGGBB" in hex, with or without a leading '#'.
std::optional<Rgb> ParseColour(const std::string& text);

}  // namespace pictures
