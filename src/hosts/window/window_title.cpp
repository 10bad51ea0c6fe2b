/*
 * Builds the title from its parts, such as "Quarrytone - X (paused)", leaving out an empty
 * position.
 */
#include "hosts/window/window_title.h"

std::string WindowTitleText(std::string_view position, bool paused) {
  std::string title = "Quarrytone";
  if (!position.empty()) title.append(" - ").append(position);
  if (paused) title += " (paused)";
  return title;
}
