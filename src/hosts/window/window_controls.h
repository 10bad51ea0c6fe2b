// The window's own controls, reached by its chords: seeking, volume and
// mute, calm mode, captures, the overlay of keys. None of them reaches the
// show.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/common/calm_pictures.h"
#include "hosts/common/capture_folder.h"
#include "hosts/common/song_map.h"
#include "hosts/window/screen_keeper.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_preferences.h"
#include "machine/time.h"

class SoundDevice;

// Thrown out of the machine's run to move the show to machine time `At`:
// the run starts again from power-on and runs flat out, unseen and unheard,
// to there.
struct SeekRequested {
  Time At;
};

// Thrown out of the run by Ctrl+Q: the program ends at once.
struct QuitAtOnce {};

// Where a seek key goes from `now` in a run mapped by `map` (which may know
// nothing: then only the time keys move).
Time SeekTarget(KeyAction action, Time now, const SongMap& map);

class WindowControls {
 public:
  struct Parts {
    SoundDevice* Sound = nullptr;  // may be null
    ScreenKeeper* Screen = nullptr;
    CalmPictures* Calm = nullptr;
    SoundCapture* Recording = nullptr;
    std::FILE* Err = stderr;
  };
  WindowControls(Parts parts, const SongMap& map, CaptureFolder captures,
                 std::filesystem::path preferences_file);

  // `now` is the machine's time. May throw SeekRequested or QuitAtOnce.
  void Handle(KeyAction action, Time now);
  // Ends a sound recording that is going on, saying where it is.
  void Finish();

 private:
  void ApplyVolume();
  void SavePreferences();
  void CapturePicture();
  void ToggleSoundCapture();
  void ToggleHelp();
  void Say(const std::string& message);

  Parts parts_;
  const SongMap& map_;
  CaptureFolder captures_;
  std::filesystem::path preferences_file_;
  WindowPreferences preferences_;
};
