/*
 * Decides what a key press in the window means: an action the window keeps, or a 16-bit key code
 * for the machine. DecideKey tries the full-screen keys, then the chord table, then Pause, and
 * last the PC key table, and the first match wins, so a chord hides whatever code its key would
 * have given. HostChords hands out the same table that DecideKey searches, so the listed chords
 * are the ones that work.
 */
#include "hosts/window/window_keys.h"

#include <array>
#include <string>
#include <string_view>

#include "hosts/common/pc_keys.h"

namespace {

using KeysByScancode = std::array<const PcKey*, SDL_NUM_SCANCODES>;

// SDL's scan codes name places on the keyboard, as the PC key table does.
KeysByScancode MakeKeysByScancode() {
  // Entries not filled in below stay null, which DecideKey takes as a key without a PC
  // counterpart.
  KeysByScancode keys{};
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    keys[SDL_SCANCODE_A + (letter - 'A')] = FindPcKey(std::string("Key") + letter);
  // At i = 9 this gives Digit0, F10 and Numpad0: only the digits wrap round. F11 has no entry,
  // since DecideKey takes it for full screen before it looks here.
  for (int i = 0; i < 10; ++i) {  // SDL counts 1 to 9, then 0
    keys[SDL_SCANCODE_1 + i] = FindPcKey("Digit" + std::to_string((i + 1) % 10));
    keys[SDL_SCANCODE_F1 + i] = FindPcKey("F" + std::to_string(i + 1));
    keys[SDL_SCANCODE_KP_1 + i] = FindPcKey("Numpad" + std::to_string((i + 1) % 10));
  }
  struct Named {
    SDL_Scancode Key;
    std::string_view Name;
  };
  constexpr Named kNamed[] = {
      {SDL_SCANCODE_F12, "F12"},
      {SDL_SCANCODE_MINUS, "Minus"},
      {SDL_SCANCODE_EQUALS, "Equal"},
      {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
      {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
      {SDL_SCANCODE_BACKSLASH, "Backslash"},
      {SDL_SCANCODE_SEMICOLON, "Semicolon"},
      {SDL_SCANCODE_APOSTROPHE, "Quote"},
      {SDL_SCANCODE_GRAVE, "Backquote"},
      {SDL_SCANCODE_COMMA, "Comma"},
      {SDL_SCANCODE_PERIOD, "Period"},
      {SDL_SCANCODE_SLASH, "Slash"},
      {SDL_SCANCODE_SPACE, "Space"},
      {SDL_SCANCODE_RETURN, "Enter"},
      {SDL_SCANCODE_ESCAPE, "Escape"},
      {SDL_SCANCODE_BACKSPACE, "Backspace"},
      {SDL_SCANCODE_TAB, "Tab"},
      {SDL_SCANCODE_INSERT, "Insert"},
      {SDL_SCANCODE_HOME, "Home"},
      {SDL_SCANCODE_PAGEUP, "PageUp"},
      {SDL_SCANCODE_DELETE, "Delete"},
      {SDL_SCANCODE_END, "End"},
      {SDL_SCANCODE_PAGEDOWN, "PageDown"},
      {SDL_SCANCODE_UP, "ArrowUp"},
      {SDL_SCANCODE_DOWN, "ArrowDown"},
      {SDL_SCANCODE_LEFT, "ArrowLeft"},
      {SDL_SCANCODE_RIGHT, "ArrowRight"},
      {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
      {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
      {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
      {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
      {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
      {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
  };
  // The table keeps these pointers for the life of the program, so the entries FindPcKey returns
  // must stay where they are.
  for (const Named& named : kNamed) keys[named.Key] = FindPcKey(named.Name);
  return keys;
}

// Built at the first call and shared by later ones, so a key press costs one array lookup.
const KeysByScancode& Keys() {
  static const KeysByScancode keys = MakeKeysByScancode();
  return keys;
}

// Searched from the top, and also the order of the listing. The two texts are for display only:
// the Pause key named beside Ctrl+P is bound in DecideKey, not here. A new action that should go
// on while its key is held also needs a case in WindowInput::HandleKey, whose default drops
// repeats.
constexpr HostChord kChords[] = {
    {SDL_SCANCODE_H, KMOD_CTRL, KeyAction::kToggleHelp, "Ctrl+H", "show or hide these keys"},
    {SDL_SCANCODE_P, KMOD_CTRL, KeyAction::kTogglePause, "Ctrl+P, Pause", "pause and go on"},
    {SDL_SCANCODE_LEFT, KMOD_CTRL, KeyAction::kSeekBack, "Ctrl+Left", "5 seconds back"},
    {SDL_SCANCODE_RIGHT, KMOD_CTRL, KeyAction::kSeekForward, "Ctrl+Right", "5 seconds on"},
    {SDL_SCANCODE_PAGEUP, KMOD_CTRL, KeyAction::kSeekPreviousStretch, "Ctrl+PageUp",
     "back to the start of this part of the show"},
    {SDL_SCANCODE_PAGEDOWN, KMOD_CTRL, KeyAction::kSeekNextStretch, "Ctrl+PageDown",
     "on to the next part of the show"},
    {SDL_SCANCODE_HOME, KMOD_CTRL, KeyAction::kSeekStart, "Ctrl+Home", "back to the start"},
    {SDL_SCANCODE_UP, KMOD_CTRL, KeyAction::kVolumeUp, "Ctrl+Up", "louder"},
    {SDL_SCANCODE_DOWN, KMOD_CTRL, KeyAction::kVolumeDown, "Ctrl+Down", "softer"},
    {SDL_SCANCODE_M, KMOD_CTRL, KeyAction::kToggleMute, "Ctrl+M", "sound off and on"},
    {SDL_SCANCODE_S, KMOD_CTRL, KeyAction::kCapturePicture, "Ctrl+S",
     "save the picture as a PNG in the captures folder"},
    {SDL_SCANCODE_R, KMOD_CTRL, KeyAction::kToggleSoundCapture, "Ctrl+R",
     "record the sound as a WAV there, until pressed again"},
    {SDL_SCANCODE_L, KMOD_CTRL, KeyAction::kToggleCalm, "Ctrl+L",
     "calm mode: at most three full-screen flashes a second"},
    {SDL_SCANCODE_Q, KMOD_CTRL, KeyAction::kQuit, "Ctrl+Q", "quit at once"},
};

// F11 counts with any modifiers; Enter needs Alt, and without it goes on to the show as an
// ordinary key.
bool TogglesFullScreen(SDL_Scancode key, uint16_t modifiers) {
  if (key == SDL_SCANCODE_F11) return true;
  const bool enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
  return enter && (modifiers & KMOD_ALT) != 0;
}

}  // namespace

std::span<const HostChord> HostChords() { return kChords; }

KeyDecision DecideKey(SDL_Scancode key, uint16_t modifiers) {
  // The key indexes the table below, so a value outside it must be turned away first.
  if (key < 0 || key >= SDL_NUM_SCANCODES) return {};
  if (TogglesFullScreen(key, modifiers)) return {KeyAction::kToggleFullScreen, 0};
  for (const HostChord& chord : kChords) {
    // One shared bit is enough: KMOD_CTRL holds the bits of both Ctrl keys, and an equality test
    // would ask for both at once. Other modifiers don't matter, so Ctrl+Shift+H also toggles the
    // help.
    if (chord.Key == key && (modifiers & chord.Modifiers) != 0) return {chord.Action, 0};
  }
  if (key == SDL_SCANCODE_PAUSE) return {KeyAction::kTogglePause, 0};
  const PcKey* pc_key = Keys()[key];
  // Shift or Caps Lock alone ends here: they matter only as modifiers of another key.
  if (pc_key == nullptr) return {};
  // Ctrl and Alt combinations that are no chord still reach the show: Ctrl+C passes the table
  // above and is coded here with .Ctrl set.
  const uint16_t code = PcKeyCode(*pc_key, {.Shift = (modifiers & KMOD_SHIFT) != 0,
                                            .Ctrl = (modifiers & KMOD_CTRL) != 0,
                                            .Alt = (modifiers & KMOD_ALT) != 0,
                                            .CapsLock = (modifiers & KMOD_CAPS) != 0,
                                            .NumLock = (modifiers & KMOD_NUM) != 0});
  // Zero means that the key has no code with these modifiers; turning it into kIgnore keeps kPress
  // from ever carrying code 0.
  if (code == 0) return {};
  return {KeyAction::kPress, code};
}
