// The commands the player knows, by their number in a pattern event (1 for A
// to 26 for Z), the sub-commands of S, the effect codes a command leaves on its
// channel for the per-tick pass, and the rows a jump or a break writes. The
// player and the song tool both take them from here.
#pragma once

#include <cstdint>

enum CommandNumber : uint8_t {
  kSetSpeed = 1,       // A
  kPositionJump = 2,   // B
  kPatternBreak = 3,   // C
  kVolumeSlide = 4,    // D
  kPitchDown = 5,      // E
  kPitchUp = 6,        // F
  kArpeggio = 10,      // J
  kVolumeSlideK = 11,  // K
  kVolumeSlideL = 12,  // L
  kSampleOffset = 15,  // O
  kSpecial = 19,       // S
  kSetTempo = 20,      // T
  kSetPan = 26,        // Z
};

// The high digit of an S command's info byte.
enum SpecialNumber : uint8_t {
  kPatternLoop = 0x0B,
  kNoteCutAfter = 0x0C,
  kNoteDelayBy = 0x0D,
  kPatternDelayBy = 0x0E,
};

constexpr bool PlayerKnowsCommand(uint8_t command) {
  switch (command) {
    case kSetSpeed:
    case kPositionJump:
    case kPatternBreak:
    case kVolumeSlide:
    case kPitchDown:
    case kPitchUp:
    case kArpeggio:
    case kVolumeSlideK:
    case kVolumeSlideL:
    case kSampleOffset:
    case kSpecial:
    case kSetTempo:
    case kSetPan:
      return true;
    default:
      return false;
  }
}

constexpr bool PlayerKnowsSpecial(uint8_t high_digit) {
  return high_digit >= kPatternLoop && high_digit <= kPatternDelayBy;
}

// The letter a command number is written with.
constexpr char CommandLetter(uint8_t command) { return static_cast<char>('A' + command - 1); }

// A D, K or L info byte of the form xF (x not 0) or Fy (y not 0): a fine
// slide, applied once at decode time and leaving no effect behind.
constexpr bool IsFineVolumeSlide(uint8_t info) {
  const uint8_t x = info >> 4, y = info & 0x0F;
  return (y == 0x0F && x != 0) || (x == 0x0F && y != 0);
}

// An E or F info byte from F0h: a fine slide, done at decode time.
constexpr bool IsFinePitchSlide(uint8_t info) { return (info >> 4) == 0x0F; }

// EffectCode values, and kEffectKept for a command that leaves its channel's
// code as it was (never stored).
constexpr uint8_t kEffectNone = 0;
constexpr uint8_t kEffectVolumeSlide = kVolumeSlide;
constexpr uint8_t kEffectPitchDown = kPitchDown;
constexpr uint8_t kEffectPitchUp = kPitchUp;
constexpr uint8_t kEffectArpeggio = kArpeggio;
constexpr uint8_t kEffectVolumeSlideK = kVolumeSlideK;
constexpr uint8_t kEffectVolumeSlideL = kVolumeSlideL;
constexpr uint8_t kEffectNoteCut = 0x70;
constexpr uint8_t kEffectNoteDelay = 0x71;
constexpr uint8_t kEffectPatternDelay = 0x72;
constexpr uint8_t kEffectFinePitch = 0xCD;
constexpr uint8_t kEffectKept = 0xFF;

// The effect code a command leaves on its channel at decode time, at the
// speed the row is decoded at: a note delay of the row's length or more never
// comes due and leaves none.
constexpr uint8_t EffectLeftBy(uint8_t command, uint8_t info, uint8_t speed) {
  const uint8_t x = info >> 4, y = info & 0x0F;
  switch (command) {
    case kVolumeSlide:
      return IsFineVolumeSlide(info) ? kEffectKept : kEffectVolumeSlide;
    case kPitchDown:
    case kPitchUp:
      return IsFinePitchSlide(info) ? kEffectFinePitch : command;
    case kArpeggio:
    case kVolumeSlideK:
    case kVolumeSlideL:
      return command;
    case kSpecial:
      if (x == kNoteCutAfter) return kEffectNoteCut;
      if (x == kNoteDelayBy && y != 0 && y < speed) return kEffectNoteDelay;
      if (x == kPatternDelayBy && y != 0) return kEffectPatternDelay;
      return kEffectKept;
    default:
      return kEffectKept;
  }
}

// B and C write these rows; the end of the row steps them on to 64 and 99,
// which move to the next order position (and, for 99, on to the break row).
constexpr uint8_t kJumpRow = 63;
constexpr uint8_t kBreakRow = 98;
constexpr uint8_t kJumpEndRow = kJumpRow + 1;
constexpr uint8_t kBreakEndRow = kBreakRow + 1;
constexpr uint8_t kRowsPerPattern = 64;

// Order list entries from 100 on are markers: 254 is skipped, 255 ends the
// list and leads back to position 0.
constexpr uint8_t kFirstOrderMarker = 100;
constexpr uint8_t kOrderListEnd = 255;

// The song's flow, written once for the player and for the song tool, which
// times a song by walking it the player's way.

// Cxx: the row the next pattern starts at, from the info's two decimal digits.
constexpr uint8_t BreakRowOf(uint8_t info) {
  return static_cast<uint8_t>((info >> 4) * 10 + (info & 0x0F));
}

// SB0 and SBy: the loop state after the command, whether the row is marked
// as the loop's start, and whether the row's end goes back to that start.
struct PatternLoopStep {
  uint8_t State;
  bool Mark;
  bool Jump;
};
constexpr PatternLoopStep PatternLoopAfter(uint8_t state, uint8_t y) {
  if (y == 0) return {state == 0 ? uint8_t{1} : state, state == 0, false};
  if (state == 1) return {static_cast<uint8_t>(y + 2), false, true};
  if (state >= 3) return {state, false, true};
  return {0, false, false};  // no loop marked, or its last pass is done
}

// The end of a row: the row counts on, or goes back to the loop's start when
// SBy asked for it, with one pass fewer left. Rows 64 and 99 (after B and C)
// end the pattern: `NextOrder`, where the next pattern is read from `Row`,
// row 0 after B and the break row after C (our choice: a break row past the
// last row, C64 and up, starts the pattern at row 0).
struct RowEndStep {
  uint8_t Row;
  uint8_t LoopState;
  bool NextOrder;
};
constexpr RowEndStep RowEndOf(uint8_t row, uint8_t break_row, uint8_t loop_state, bool loop_jump,
                              uint8_t loop_start_row) {
  const uint8_t next = loop_jump ? loop_start_row : static_cast<uint8_t>(row + 1);
  const uint8_t state = loop_jump ? static_cast<uint8_t>(loop_state - 1) : loop_state;
  if (next == kJumpEndRow) return {0, state, true};
  if (next == kBreakEndRow)
    return {break_row < kRowsPerPattern ? break_row : uint8_t{0}, state, true};
  return {next, state, false};
}

// SEy: on the tick before the row tick, a channel's pattern delay sets the
// tick counter back a whole row, once for each of its y repeats; the channels
// take turns, so their repeats add up. Counted without wrapping: at speed 0
// no tick comes before the row tick and the delay never comes due.
constexpr bool PatternDelayDue(uint8_t tick_counter, uint8_t speed) {
  return tick_counter + 1 == speed;
}

// The ticks a row lasts at `speed` (speed 0: the counter passes all 256
// values) with `repeats` pattern-delay repeats asked for on its channels.
constexpr uint32_t RowTicks(uint8_t speed, uint32_t repeats) {
  const uint32_t ticks = speed == 0 ? 256 : speed;
  const bool due = PatternDelayDue(static_cast<uint8_t>(speed - 1), speed);
  return due ? ticks * (1 + repeats) : ticks;
}

// The order position after `position` whose entry names a pattern: 255 leads
// back to position 0 and the other markers are passed. Every position has one
// successor, so 256 steps visit all that can be reached; `Found` is false
// when they reach no pattern (all markers, or 255 leading back to markers
// only), and `Position` is where they left off.
struct OrderStep {
  uint8_t Position;
  bool Found;
};
constexpr OrderStep NextPatternOrder(const uint8_t* order_list, uint8_t position) {
  for (int step = 0; step < 256; ++step) {
    position = static_cast<uint8_t>(position + 1);
    if (order_list[position] == kOrderListEnd) position = 0;
    if (order_list[position] < kFirstOrderMarker) return {position, true};
  }
  return {position, false};
}
