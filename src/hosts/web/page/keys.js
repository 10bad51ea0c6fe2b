// Keys pressed in the page as PC keyboard key codes (BIOS style: scan code in
// the high byte, ASCII in the low byte, 0 for an extended key), by the key's
// place on a US keyboard (KeyboardEvent.code), so any layout types the same
// scan codes. Keys held with Ctrl, Alt or Meta stay the browser's (its
// shortcuts), as do keys no PC key code stands for.
'use strict';

const PcKeys = (() => {
  const table = new Map();  // code -> [normal, shifted]
  const code = (scan, ascii = 0) => (scan << 8) | ascii;
  const ch = (s) => s.charCodeAt(0);

  const letterRows = [['qwertyuiop', 0x10], ['asdfghjkl', 0x1E], ['zxcvbnm', 0x2C]];
  for (const [letters, start] of letterRows) {
    [...letters].forEach((l, i) => {
      table.set('Key' + l.toUpperCase(), [code(start + i, ch(l)), code(start + i, ch(l.toUpperCase()))]);
    });
  }
  const shiftedDigits = '!@#$%^&*()';
  for (let i = 0; i < 10; i++) {
    const digit = i === 9 ? '0' : String(i + 1);
    table.set('Digit' + digit, [code(0x02 + i, ch(digit)), code(0x02 + i, ch(shiftedDigits[i]))]);
  }
  for (let i = 0; i < 10; i++) table.set('F' + (i + 1), [code(0x3B + i), code(0x54 + i)]);
  table.set('F12', [code(0x86), code(0x88)]);
  const plain = {
    Minus: [0x0C2D, 0x0C5F], Equal: [0x0D3D, 0x0D2B], BracketLeft: [0x1A5B, 0x1A7B],
    BracketRight: [0x1B5D, 0x1B7D], Backslash: [0x2B5C, 0x2B7C], Semicolon: [0x273B, 0x273A],
    Quote: [0x2827, 0x2822], Backquote: [0x2960, 0x297E], Comma: [0x332C, 0x333C],
    Period: [0x342E, 0x343E], Slash: [0x352F, 0x353F], Space: [0x3920, 0x3920],
    Enter: [0x1C0D, 0x1C0D], Escape: [0x011B, 0x011B], Backspace: [0x0E08, 0x0E08],
    Tab: [0x0F09, 0x0F00], Insert: [0x5200, 0x5200], Home: [0x4700, 0x4700],
    PageUp: [0x4900, 0x4900], Delete: [0x5300, 0x5300], End: [0x4F00, 0x4F00],
    PageDown: [0x5100, 0x5100], ArrowUp: [0x4800, 0x4800], ArrowDown: [0x5000, 0x5000],
    ArrowLeft: [0x4B00, 0x4B00], ArrowRight: [0x4D00, 0x4D00], NumpadDivide: [0xE02F, 0xE02F],
    NumpadMultiply: [0x372A, 0x372A], NumpadSubtract: [0x4A2D, 0x4A2D],
    NumpadAdd: [0x4E2B, 0x4E2B], NumpadEnter: [0xE00D, 0xE00D],
  };
  for (const [name, codes] of Object.entries(plain)) table.set(name, codes);
  // The keypad as with Num Lock on (the browser reports it that way).
  const pad = [['7', 0x47], ['8', 0x48], ['9', 0x49], ['4', 0x4B], ['5', 0x4C], ['6', 0x4D],
               ['1', 0x4F], ['2', 0x50], ['3', 0x51], ['0', 0x52]];
  for (const [digit, scan] of pad) table.set('Numpad' + digit, [code(scan, ch(digit)), code(scan)]);
  table.set('NumpadDecimal', [code(0x53, ch('.')), code(0x53)]);

  return {
    // 'fullscreen', a key code, or null (the browser keeps the key).
    decide(event) {
      if (event.code === 'F11' || (event.code === 'Enter' && event.altKey)) return 'fullscreen';
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      const codes = table.get(event.code);
      if (!codes) return null;
      let shifted = event.shiftKey;
      if (event.code.startsWith('Key') && event.getModifierState &&
          event.getModifierState('CapsLock')) shifted = !shifted;
      return shifted ? codes[1] : codes[0];
    },
  };
})();
