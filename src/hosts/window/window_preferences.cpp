/*
 * Finds, reads and writes the settings file, which holds the volume and the mute as text lines.
 * ReadPreferences passes the volume through StepVolume, so a hand-written value is brought to the
 * same tenths and range as one set by stepping.
 */
#include "hosts/window/window_preferences.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "support/output_file.h"

namespace fs = std::filesystem;

fs::path PreferencesFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts here; an unset or relative one falls through to HOME, and an
  // unset or empty HOME to the current folder.
  if (config != nullptr && config[0] == '/') return fs::path(config) / "quarrytone" / "settings";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && home[0] != '\0' ? home : ".") / ".config" / "quarrytone" /
         "settings";
}

double StepVolume(double volume, int tenths) {
  // Rounding to whole tenths keeps errors from adding up over many steps. 0.47 with 0 steps
  // becomes 5 tenths, 0.5; 1.0 with 1 step becomes 1.1 and is clamped to 1.0.
  return std::clamp(std::round(volume * 10 + tenths) / 10, 0.0, 1.0);
}

// Lines of "name=value"; unknown names and bad values are passed over, so a
// file from a later version or edited by hand never stops the program.
WindowPreferences ReadPreferences(const fs::path& file) {
  WindowPreferences prefs;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Nothing is trimmed: "volume = 0.5" gives a name ending in a space, which matches no setting.
    // When a name is repeated, the last good value wins.
    const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    if (name == "volume") {
      char* end = nullptr;
      const double volume = std::strtod(value.c_str(), &end);
      // Refuses a value with no number, one with text after it such as "0.5x", and the "nan" and
      // "inf" that strtod accepts.
      if (end != value.c_str() && *end == '\0' && std::isfinite(volume))
        prefs.Volume = StepVolume(volume, 0);
    } else if (name == "muted" && (value == "yes" || value == "no")) {
      prefs.Muted = value == "yes";
    }
  }
  return prefs;
}

std::string WritePreferences(const fs::path& file, const WindowPreferences& prefs) {
  std::error_code error;
  // A folder that already exists is not an error here.
  fs::create_directories(file.parent_path(), error);
  if (error) return "cannot create " + file.parent_path().string() + ": " + error.message();
  char text[64];
  std::snprintf(text, sizeof text, "volume=%.1f\nmuted=%s\n", prefs.Volume,
                prefs.Muted ? "yes" : "no");
  return WriteWholeFile(file, text, std::char_traits<char>::length(text));
}
