// What the window remembers between runs: the sound's volume and whether it
// is muted, in a small text file in the user's config folder.
#pragma once

#include <filesystem>
#include <string>

struct WindowPreferences {
  double Volume = 1.0;  // 0 to 1, in tenths
  bool Muted = false;
  bool operator==(const WindowPreferences&) const = default;
};

// $XDG_CONFIG_HOME/quarrytone/settings, or ~/.config/quarrytone/settings.
std::filesystem::path PreferencesFile();

// The preferences in `file`; what is missing or unreadable keeps its default.
WindowPreferences ReadPreferences(const std::filesystem::path& file);
// Writes them whole (beside the name, then renamed over it), creating the
// folder; returns empty or a one-line message.
std::string WritePreferences(const std::filesystem::path& file, const WindowPreferences& prefs);

// The volume one step up or down, kept from 0 to 1.
double StepVolume(double volume, int tenths);
