// Keys pressed in the page as PC keyboard key codes (BIOS style: scan code in
// the high byte, ASCII in the low byte, 0 for an extended key), by the key's
// place on a US keyboard (KeyboardEvent.code), so any layout types the same
// scan codes. The codes come from the PC key table the window uses too
// (kPcKeyTable, pc-key-table.js, which the build writes). Keys held with
// Ctrl, Alt or Meta stay the browser's (its shortcuts), as do keys no PC key
// code stands for.
/* global kPcKeyTable */
'use strict';

const PcKeys = {
  // 'fullscreen', a key code, or null (the browser keeps the key).
  decide(event) {
    if (event.code === 'F11' || (event.code === 'Enter' && event.altKey)) return 'fullscreen';
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    const key = kPcKeyTable.get(event.code);
    if (!key) return null;
    const [kind, alone, withShift] = key;
    let shifted = event.shiftKey;
    if (kind === 'letter' && event.getModifierState &&
        event.getModifierState('CapsLock')) shifted = !shifted;
    // The keypad as with Num Lock on (the browser reports it that way).
    if (kind === 'keypad') shifted = !shifted;
    const code = shifted ? withShift : alone;
    return code === 0 ? null : code;
  },
};
