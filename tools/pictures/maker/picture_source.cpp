/*
 * Parses the text that describes the pictures and draws the result. Each line is cut into tokens;
 * a 'picture' line opens a new entry, and later shape lines are checked by ParseShape and added to
 * it. Faults are thrown with the source's name and line number. RenderPicture then replays the
 * shapes of one entry onto an empty bitmap, indexing their numbers without further checks because
 * parsing has settled how many there are.
 */
#include "pictures/maker/picture_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

#include "pictures/layout.h"

namespace pictures {
namespace {

// How many numbers each shape takes; a polygon takes pairs, three at least.
const std::map<std::string, size_t, std::less<>> kNumberCounts = {
    {"rect", 4}, {"disc", 3}, {"ring", 4}, {"line", 5}, {"star", 5}, {"text", 3}, {"poly", 6}};

// Everything from the first '#' is dropped, even within the words of a text shape. Without one,
// find returns npos and substr keeps the whole line. A blank or comment line yields no tokens.
std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

// The whole token must be a decimal number that fits an int: "-5" passes, while "12x", "+5" and
// "1.5" do not.
std::optional<int> Number(const std::string& token) {
  int value = 0;
  const auto [end, code] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (code != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// Words are joined by single spaces, so wider gaps in the source are lost. A `from` past the end
// gives an empty string.
std::string Join(const std::vector<std::string>& tokens, size_t from) {
  std::string joined;
  for (size_t i = from; i < tokens.size(); ++i) joined += (i > from ? " " : "") + tokens[i];
  return joined;
}

// Reads one shape line; throws std::invalid_argument with the reason when it
// is not one.
Shape ParseShape(std::vector<std::string> tokens) {
  const std::map<std::string, Ink, std::less<>> inks = {
      {"draw", Ink::kDraw}, {"erase", Ink::kErase}, {"invert", Ink::kInvert}};
  Shape shape;
  // Needs at least one token, which the caller ensures by skipping empty lines. The ink word is
  // optional; without it Mode keeps its default. Removing it puts the shape's name at index 0 in
  // both cases.
  if (const auto ink = inks.find(tokens[0]); ink != inks.end()) {
    shape.Mode = ink->second;
    tokens.erase(tokens.begin());
    if (tokens.empty()) throw std::invalid_argument("a shape must follow '" + ink->first + "'");
  }
  shape.Kind = tokens[0];
  const auto count = kNumberCounts.find(shape.Kind);
  if (count == kNumberCounts.end())
    throw std::invalid_argument("unknown shape '" + shape.Kind + "'");
  size_t i = 1;
  const bool is_text = shape.Kind == "text";
  // Text stops after its three numbers, the other shapes read to the end of the line. In "text 160
  // 100 24 ROOM 2" the loop ends at i = 4 and the words become "ROOM 2", digit included.
  for (; i < tokens.size() && (!is_text || i <= count->second); ++i) {
    const std::optional<int> value = Number(tokens[i]);
    if (!value) throw std::invalid_argument("'" + tokens[i] + "' is not a whole number");
    shape.Numbers.push_back(*value);
  }
  if (is_text) {
    shape.Words = Join(tokens, i);
    if (shape.Numbers.size() < count->second || shape.Words.empty())
      throw std::invalid_argument("text takes CX CY SIZE and the words");
    return shape;
  }
  const bool pairs = shape.Kind == "poly";
  // A polygon needs an even count of at least 6, so 7 numbers fail and 8 make four corners. The
  // other shapes need their exact count.
  if (pairs ? shape.Numbers.size() < count->second || shape.Numbers.size() % 2 != 0
            : shape.Numbers.size() != count->second) {
    throw std::invalid_argument(
        shape.Kind + " takes " +
        (pairs ? "three corners or more" : std::to_string(count->second) + " numbers"));
  }
  return shape;
}

// The first picture number the source leaves out, if any.
std::optional<int> FirstMissing(const std::vector<PictureSource>& pictures) {
  for (int p = 1; p <= kPictureCount; ++p) {
    const bool found = std::any_of(pictures.begin(), pictures.end(),
                                   [p](const PictureSource& s) { return s.Number == p; });
    if (!found) return p;
  }
  return std::nullopt;
}

}  // namespace

std::vector<PictureSource> ParsePictureSource(std::string_view text, const std::string& name) {
  std::vector<PictureSource> pictures;
  std::istringstream in{std::string(text)};
  int line_number = 0;
  // Captures line_number by reference, so the message names the line being read at the time of the
  // call. It always throws, and the code after each call relies on that.
  auto fail = [&](const std::string& reason) {
    throw std::runtime_error(name + ":" + std::to_string(line_number) + ": " + reason);
  };
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    if (tokens[0] == "picture") {
      const std::optional<int> number = tokens.size() > 1 ? Number(tokens[1]) : std::nullopt;
      if (!number || *number < 1 || *number > kPictureCount)
        fail("'picture' takes a number from 1 to 37");
      // Numbers must run 1, 2, 3 without gaps: after two pictures only 3 is accepted. This puts
      // picture p at index p - 1.
      if (*number != static_cast<int>(pictures.size()) + 1)
        fail("picture " + std::to_string(*number) + " out of order or repeated");
      pictures.push_back({*number, Join(tokens, 2), {}});
      continue;
    }
    if (pictures.empty()) fail("a shape before the first 'picture' line");
    try {
      pictures.back().Shapes.push_back(ParseShape(tokens));
    } catch (const std::invalid_argument& reason) {
      // Adds the name and line number that ParseShape does not know.
      fail(reason.what());
    }
  }
  // Since the order was enforced above, only pictures at the end can be missing. The message
  // carries the last line's number.
  if (const std::optional<int> missing = FirstMissing(pictures))
    fail("picture " + std::to_string(*missing) + " is missing");
  return pictures;
}

namespace {

void DrawText(Canvas* canvas, const Shape& shape, const Font& font) {
  const TextMask mask = font.Render(shape.Words, shape.Numbers[2]);
  // Centres the mask on the given point: a width of 21 at CX 160 covers columns 150 to 170.
  const int left = shape.Numbers[0] - mask.Width / 2;
  const int top = shape.Numbers[1] - mask.Height / 2;
  for (int y = 0; y < mask.Height; ++y) {
    for (int x = 0; x < mask.Width; ++x) {
      // Only pixels set in the mask are touched, so the background shows through between the
      // letters.
      if (mask.At(x, y)) canvas->Pixel(shape.Mode, left + x, top + y);
    }
  }
}

void DrawShape(Canvas* canvas, const Shape& shape, const Font& font) {
  const std::vector<int>& n = shape.Numbers;
  if (shape.Kind == "rect") canvas->Rect(shape.Mode, n[0], n[1], n[2], n[3]);
  if (shape.Kind == "disc") canvas->Disc(shape.Mode, n[0], n[1], n[2]);
  if (shape.Kind == "ring") canvas->Ring(shape.Mode, n[0], n[1], n[2], n[3]);
  if (shape.Kind == "line") {
    // The halves move the ends to pixel centres. A horizontal line of width 1 at y = 10 then spans
    // 10.0 to 11.0 and fills row 10 alone.
    canvas->Line(shape.Mode, {n[0] + 0.5, n[1] + 0.5}, {n[2] + 0.5, n[3] + 0.5}, n[4]);
  }
  if (shape.Kind == "star") canvas->Star(shape.Mode, n[0], n[1], n[2], n[3], n[4]);
  if (shape.Kind == "poly") {
    std::vector<Point> corners;
    // Polygon corners get no such shift and lie on pixel edges: a square from 10 to 20 fills
    // pixels 10 to 19.
    for (size_t i = 0; i + 1 < n.size(); i += 2) corners.push_back({1.0 * n[i], 1.0 * n[i + 1]});
    canvas->Polygon(shape.Mode, corners);
  }
  if (shape.Kind == "text") DrawText(canvas, shape, font);
}

}  // namespace

Bitmap RenderPicture(const PictureSource& source, const Font& font) {
  Bitmap picture;
  Canvas canvas(&picture);
  // Source order matters, as erasing and inverting act on what earlier shapes have left.
  for (const Shape& shape : source.Shapes) DrawShape(&canvas, shape, font);
  return picture;
}

}  // namespace pictures
