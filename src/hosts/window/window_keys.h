// Keys pressed in the window as PC keyboard key codes (BIOS style: scan code
// in the high byte, ASCII in the low byte, 0 for an extended key), for a US
// layout, and the keys the window keeps for itself.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

enum class KeyAction {
  kIgnore,            // a key no PC key code stands for: Shift alone, Caps Lock, ...
  kPress,             // into the emulated keyboard buffer
  kToggleFullScreen,  // F11, Alt+Enter
  kTogglePause,       // Pause
};

struct KeyDecision {
  KeyAction Action = KeyAction::kIgnore;
  uint16_t Code = 0;  // for kPress
  bool operator==(const KeyDecision&) const = default;
};

// `modifiers` is SDL's modifier state (KMOD_*) at the key press.
KeyDecision DecideKey(SDL_Scancode key, uint16_t modifiers);
