#include <algorithm>

#include "pictures/commands.h"
#include "pictures/layout.h"

namespace pictures {
namespace {

// A size icon themes know (hicolor's 192x192), cut from the middle of the
// scene: scaling would blur its pixels.
constexpr int kIconSize = 192;

}  // namespace

int IconCommand(const std::filesystem::path& file, const std::filesystem::path& icon,
                std::ostream& out, std::ostream& err) {
  const std::optional<DecodedFile> decoded = ReadWellFormed(file, err);
  if (!decoded) return kExitFailure;
  const IndexedImage scene = FullImageOf(*decoded);
  IndexedImage square;
  square.Width = square.Height = kIconSize;
  square.Palette = scene.Palette;
  const int left = (scene.Width - kIconSize) / 2, top = (scene.Height - kIconSize) / 2;
  for (int y = 0; y < kIconSize; ++y) {
    const auto row = scene.Indices.begin() + (top + y) * scene.Width + left;
    square.Indices.insert(square.Indices.end(), row, row + kIconSize);
  }
  WritePngOrThrow(icon, square);
  out << "wrote the " << kIconSize << "x" << kIconSize << " icon " << icon.string() << "\n";
  return kExitSuccess;
}

}  // namespace pictures
