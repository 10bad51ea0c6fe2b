// The VGA's frame clock: lines and frames timed from the dot clock, with
// exact integer arithmetic so due times never drift. Timing facts are in
// docs/hardware.md, "The VGA".
#pragma once

#include <cstdint>

#include "machine/time.h"

// How one display mode scans: the dot clock and the dots per line.
struct ScanTiming {
  uint32_t DotClockHz;
  uint32_t DotsPerLine;
  uint32_t VisibleDots;  // the rest of each line is horizontal blanking
};

constexpr ScanTiming kMode13hTiming = {25'175'000, 800, 640};  // 70.086 Hz
constexpr ScanTiming kMode03hTiming = {28'322'000, 900, 720};  // 70.087 Hz

class FrameClock {
 public:
  static constexpr int64_t kLinesPerFrame = 449;
  static constexpr int64_t kVisibleLines = 400;
  static constexpr int64_t kRetraceFirstLine = 412;  // vertical sync: lines 412 and 413
  static constexpr int64_t kRetraceEndLine = 414;

  explicit FrameClock(const ScanTiming& timing);  // frame 0 starts at time 0

  // A new dot clock. The frame in progress at `now` finishes at the old rate
  // (at time 0 there is none); the new rate counts from the next frame start.
  void SetTiming(const ScanTiming& timing, Time now);

  uint64_t FrameAt(Time now) const;  // the frame whose lines are being scanned
  Time FrameStart(uint64_t frame) const;
  Time RetraceStart(uint64_t frame) const;
  bool InRetrace(Time now) const;
  // True while no pixel is being drawn: horizontal blanking or lines 400 on.
  bool DisplayDisabled(Time now) const;
  // The first retrace start strictly after `now`.
  Time NextRetraceStart(Time now) const;

 private:
  // A stretch of frames scanned at one rate, from the start of `Frame`.
  struct Segment {
    Time Start = 0;
    uint64_t Frame = 0;
    int64_t LinePsNum = 1;  // one line lasts LinePsNum / LinePsDen picoseconds
    int64_t LinePsDen = 1;
    ScanTiming Timing{};

    int64_t LinesAt(Time now) const;  // whole lines since Start
    Time LineStart(int64_t line) const;
  };
  static Segment MakeSegment(const ScanTiming& timing, Time start, uint64_t frame);
  const Segment& SegmentAt(Time now) const;
  const Segment& SegmentOf(uint64_t frame) const;

  Segment previous_;  // still in force before current_.Start
  Segment current_;
};
