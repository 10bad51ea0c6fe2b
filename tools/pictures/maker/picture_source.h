// The readable source of the default pictures: one block per picture, one
// shape a line, drawn in order.
//
//   picture N  title for people
//   [draw|erase|invert] rect X Y W H
//   [draw|erase|invert] disc CX CY R
//   [draw|erase|invert] ring CX CY R WIDTH
//   [draw|erase|invert] poly X1 Y1 X2 Y2 X3 Y3 ...
//   [draw|erase|invert] line X1 Y1 X2 Y2 WIDTH
//   [draw|erase|invert] star CX CY OUTER INNER POINTS
//   [draw|erase|invert] text CX CY SIZE WORDS   (inked box centred on CX, CY)
//
// '#' starts a comment. Coordinates are screen pixels, (0, 0) top left.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/maker/canvas.h"
#include "pictures/maker/text.h"

namespace pictures {

struct Shape {
  Ink Mode = Ink::kDraw;
  std::string Kind;
  std::vector<int> Numbers;
  std::string Words;  // text only
};

struct PictureSource {
  int Number = 0;
  std::string Title;
  std::vector<Shape> Shapes;
};

// Every picture from 1 to 37 exactly once, in number order. Throws
// std::runtime_error with "NAME:LINE: reason" at the first mistake.
std::vector<PictureSource> ParsePictureSource(std::string_view text, const std::string& name);

Bitmap RenderPicture(const PictureSource& source, const Font& font);

}  // namespace pictures
