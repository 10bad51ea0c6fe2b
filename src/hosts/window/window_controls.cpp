/*
 * Turns the window's key actions into effects on the parts it was given. Handle is the entry
 * point: seeks and quitting leave it as exceptions that unwind the caller's run, while the other
 * actions do their work and return. Volume and mute share one path, in which the preferences
 * change first, then go to the device, then to the file. A missing part makes its actions do
 * nothing or report that there is nothing to save.
 */
#include "hosts/window/window_controls.h"

#include <algorithm>
#include <cmath>

#include "hosts/common/show_stretches.h"
#include "hosts/window/sound_device.h"

namespace {

constexpr Time kSeekStep = 5 * kSecond;
// Within this of a part's start, "back to its start" goes to the one before.
constexpr Time kStretchGrace = 2 * kSecond;

}  // namespace

// Going back stops at 0: from 3 s, a 5 s step gives 0, not -2 s. Going forward stops at the map's
// end, or at kNever where the map has none.
Time SeekTarget(KeyAction action, Time now, const SongMap& map) {
  const Time end = map.Ends ? map.End : kNever;
  const std::vector<Time> starts = StretchStarts(map);
  switch (action) {
    case KeyAction::kSeekBack:
      return std::max<Time>(now - kSeekStep, 0);
    case KeyAction::kSeekForward:
      return std::min(now + kSeekStep, end);
    case KeyAction::kSeekStart:
      return 0;
    case KeyAction::kSeekPreviousStretch: {
      Time target = 0;
      // The last match wins, so this relies on starts in ascending order. With starts at 0, 10 and
      // 20 s, 21 s goes to 10 s, since 20 + 2 is past it, but 22 s goes to 20 s.
      for (Time start : starts)
        if (start + kStretchGrace <= now) target = start;
      return target;
    }
    case KeyAction::kSeekNextStretch:
      for (Time start : starts)
        if (start > now) return start;
      // With no later start the target is the present time, and Handle still throws a seek to it.
      return now;
    default:
      return now;
  }
}

// The map is kept by reference and must outlive this object. The preferences are read through the
// member path, which is declared before them and so already filled.
WindowControls::WindowControls(Parts parts, const SongMap& map, CaptureFolder captures,
                               std::filesystem::path preferences_file)
    : parts_(parts),
      map_(map),
      captures_(std::move(captures)),
      preferences_file_(std::move(preferences_file)),
      preferences_(ReadPreferences(preferences_file_)) {
  ApplyVolume();
}

void WindowControls::Say(const std::string& message) {
  std::fprintf(parts_.Err, "quarrytone: %s\n", message.c_str());
  std::fflush(parts_.Err);
}

void WindowControls::Handle(KeyAction action, Time now) {
  switch (action) {
    case KeyAction::kQuit:
      throw QuitAtOnce{};
    case KeyAction::kSeekBack:
    case KeyAction::kSeekForward:
    case KeyAction::kSeekStart:
    case KeyAction::kSeekPreviousStretch:
    case KeyAction::kSeekNextStretch:
      // Nothing after the throw runs, so the overlay has to go first.
      if (parts_.Screen != nullptr) parts_.Screen->HideOverlay();
      throw SeekRequested{SeekTarget(action, now, map_)};
    case KeyAction::kVolumeUp:
    case KeyAction::kVolumeDown:
      preferences_.Volume =
          StepVolume(preferences_.Volume, action == KeyAction::kVolumeUp ? 1 : -1);
      // Cleared before ApplyVolume, which would otherwise send 0 to the device.
      preferences_.Muted = false;
      ApplyVolume();
      SavePreferences();
      Say("volume " + std::to_string(std::lround(preferences_.Volume * 100)) + "%");
      break;
    case KeyAction::kToggleMute:
      preferences_.Muted = !preferences_.Muted;
      ApplyVolume();
      SavePreferences();
      Say(preferences_.Muted ? "sound off" : "sound on");
      break;
    case KeyAction::kCapturePicture:
      CapturePicture();
      break;
    case KeyAction::kToggleSoundCapture:
      ToggleSoundCapture();
      break;
    case KeyAction::kToggleCalm:
      if (parts_.Calm == nullptr) break;
      parts_.Calm->SetCalm(!parts_.Calm->Calm());
      Say(parts_.Calm->Calm() ? "calm mode on: at most three flashes a second" : "calm mode off");
      break;
    case KeyAction::kToggleHelp:
      ToggleHelp();
      break;
    default:
      break;
  }
}

// Muting sends 0 but leaves the stored volume alone, so unmuting returns to it.
void WindowControls::ApplyVolume() {
  if (parts_.Sound != nullptr)
    parts_.Sound->SetVolume(preferences_.Muted ? 0 : preferences_.Volume);
}

void WindowControls::SavePreferences() {
  if (std::string error = WritePreferences(preferences_file_, preferences_); !error.empty())
    Say("the volume is not remembered: " + error);
}

void WindowControls::CapturePicture() {
  // An empty vector covers both a missing screen and a screen without a picture.
  const std::vector<uint8_t> png =
      parts_.Screen != nullptr ? parts_.Screen->Png() : std::vector<uint8_t>{};
  if (png.empty()) {
    Say("no picture to save yet");
    return;
  }
  std::filesystem::path saved;
  if (std::string error = captures_.SaveNew("png", png, saved); !error.empty()) {
    Say(error);
    return;
  }
  Say("picture saved as " + saved.string());
}

void WindowControls::ToggleSoundCapture() {
  if (parts_.Recording == nullptr) return;
  if (parts_.Recording->Recording()) {
    Finish();
    return;
  }
  if (std::string error = parts_.Recording->Start(captures_); !error.empty()) {
    Say(error);
    return;
  }
  Say("recording the sound to " + parts_.Recording->File().string() + " (Ctrl+R ends it)");
}

// Does nothing when no recording is running, so it can be called at any time.
void WindowControls::Finish() {
  if (parts_.Recording == nullptr || !parts_.Recording->Recording()) return;
  if (std::string error = parts_.Recording->Stop(); !error.empty()) {
    Say(error);
    return;
  }
  Say("sound saved as " + parts_.Recording->File().string());
}

void WindowControls::ToggleHelp() {
  if (parts_.Screen == nullptr) return;
  if (parts_.Screen->OverlayShown()) {
    parts_.Screen->HideOverlay();
    return;
  }
  std::vector<std::string> lines = {"The window's own keys (they never reach the show)", ""};
  for (const HostChord& chord : HostChords()) {
    std::string line = chord.Keys;
    // Pads or cuts to 16 columns, the width at which the fixed full-screen line below starts its
    // description.
    line.resize(16, ' ');
    lines.push_back(line + chord.Does);
  }
  lines.push_back("F11, Alt+Enter  full screen");
  lines.push_back("");
  lines.push_back("Any other key ends the show.");
  parts_.Screen->ShowOverlay(lines);
}
