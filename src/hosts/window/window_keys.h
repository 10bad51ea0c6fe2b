// Keys pressed in the window as PC keyboard key codes (BIOS style: scan code
// in the high byte, ASCII in the low byte, 0 for an extended key), for a US
// layout, and the keys the window keeps for itself.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <span>

enum class KeyAction {
  kIgnore,            // a key no PC key code stands for: Shift alone, Caps Lock, ...
  kPress,             // into the emulated keyboard buffer
  kToggleFullScreen,  // F11, Alt+Enter
  kTogglePause,       // Pause, Ctrl+P
  // The window's own chords (HostChords): they never reach the show.
  kQuit,
  kSeekBack,
  kSeekForward,
  kSeekPreviousStretch,
  kSeekNextStretch,
  kSeekStart,
  kVolumeUp,
  kVolumeDown,
  kToggleMute,
  kCapturePicture,
  kToggleSoundCapture,
  kToggleCalm,
  kToggleHelp,
};

// A key the window keeps for itself, with Ctrl (or Alt) held.
struct HostChord {
  SDL_Scancode Key;
  uint16_t Modifiers;  // KMOD_CTRL or KMOD_ALT: either side
  KeyAction Action;
  const char* Keys;  // "Ctrl+Q"
  const char* Does;  // "quit at once"
};

// Every chord, in the order --help and the overlay list them.
std::span<const HostChord> HostChords();

struct KeyDecision {
  KeyAction Action = KeyAction::kIgnore;
  uint16_t Code = 0;  // for kPress
  bool operator==(const KeyDecision&) const = default;
};

// `modifiers` is SDL's modifier state (KMOD_*) at the key press.
KeyDecision DecideKey(SDL_Scancode key, uint16_t modifiers);
