/*
 * Checks how DecideKey turns an SDL scancode and a modifier mask into a KeyDecision, an action
 * paired with a key code. A table covers presses that yield a code and keys that yield nothing.
 * The other tests cover what the window keeps: the full-screen keys, then each entry of
 * HostChords, which must give its own action with Ctrl and a press without it.
 */
#include "hosts/window/window_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowKeys, KeysBecomePcKeyCodes) {
  struct Case {
    SDL_Scancode Key;
    uint16_t Modifiers;
    uint16_t Code;  // 0: no key for the PC
  };
  // For letters the low byte is the character: 0x1E61 and 0x1E41 differ only in a (0x61) against A
  // (0x41). Shift reverses Num Lock too, so KP_7 with both gives 0x4700, as with neither. The last
  // row is a scancode beyond SDL's range.
  const Case cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
      {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},  // Caps Lock turns Shift around
      {SDL_SCANCODE_W, KMOD_LCTRL, 0x1117},               // a Ctrl chord the window does not keep
      {SDL_SCANCODE_M, KMOD_LALT, 0x3200},
      {SDL_SCANCODE_1, KMOD_NONE, 0x0231},
      {SDL_SCANCODE_0, KMOD_LSHIFT, 0x0B29},
      {SDL_SCANCODE_1, KMOD_CAPS, 0x0231},  // Caps Lock is for letters only
      {SDL_SCANCODE_2, KMOD_LCTRL, 0x0300},
      {SDL_SCANCODE_9, KMOD_LALT, 0x8000},
      {SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
      {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
      {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
      {SDL_SCANCODE_F10, KMOD_LSHIFT, 0x5D00},
      {SDL_SCANCODE_F12, KMOD_LCTRL, 0x8A00},
      {SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00},
      {SDL_SCANCODE_END, KMOD_LCTRL, 0x7500},
      {SDL_SCANCODE_KP_7, KMOD_NUM, 0x4737},
      {SDL_SCANCODE_KP_7, KMOD_NONE, 0x4700},  // Home without Num Lock
      {SDL_SCANCODE_KP_7, KMOD_NUM | KMOD_LSHIFT, 0x4700},
      {SDL_SCANCODE_KP_5, KMOD_NONE, 0},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0xE00D},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},  // a modifier alone types nothing
      {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, 0},
      {SDL_SCANCODE_APPLICATION, KMOD_NONE, 0},
      {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), KMOD_NONE, 0},
  };
  for (const Case& c : cases) {
    // Rows with code 0 expect the whole default decision, so the action is compared too.
    const KeyDecision expected =
        c.Code != 0 ? KeyDecision{KeyAction::kPress, c.Code} : KeyDecision{};
    const KeyDecision got = DecideKey(c.Key, c.Modifiers);
    EXPECT_EQ(got, expected) << "scancode " << static_cast<int>(c.Key) << " with modifiers "
                             << c.Modifiers << ": got " << std::hex << got.Code;
  }
}

TEST(WindowKeys, FullScreenKeysStayWithTheWindow) {
  const KeyDecision toggle = {KeyAction::kToggleFullScreen, 0};
  EXPECT_EQ(DecideKey(SDL_SCANCODE_F11, KMOD_NONE), toggle);
  EXPECT_EQ(DecideKey(SDL_SCANCODE_F11, KMOD_LSHIFT), toggle);
  EXPECT_EQ(DecideKey(SDL_SCANCODE_RETURN, KMOD_LALT), toggle);
  EXPECT_EQ(DecideKey(SDL_SCANCODE_KP_ENTER, KMOD_RALT), toggle);
  EXPECT_EQ(DecideKey(SDL_SCANCODE_RETURN, KMOD_LCTRL), (KeyDecision{KeyAction::kPress, 0x1C0A}));
}

TEST(WindowKeys, TheWindowsChordsNeverReachTheShow) {
  for (const HostChord& chord : HostChords()) {
    for (uint16_t side : {KMOD_LCTRL, KMOD_RCTRL}) {
      const KeyDecision decision = DecideKey(chord.Key, side);
      EXPECT_EQ(decision, (KeyDecision{chord.Action, 0})) << chord.Keys;
      // The comparison above would accept a chord listed with kPress as its own action; this one
      // does not.
      EXPECT_NE(decision.Action, KeyAction::kPress) << chord.Keys;
    }
    // The same key alone is the show's.
    EXPECT_EQ(DecideKey(chord.Key, KMOD_NONE).Action, KeyAction::kPress) << chord.Keys;
  }
  // Pause acts without Ctrl, so it cannot obey the loop's rule that the key alone is a press.
  EXPECT_EQ(DecideKey(SDL_SCANCODE_PAUSE, KMOD_NONE).Action, KeyAction::kTogglePause);
}

}  // namespace
