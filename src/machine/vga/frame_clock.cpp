/*
 * Converts times to line and frame numbers and back, counting from the start of a segment instead
 * of adding up rounded line lengths. previous_ answers for times and frames before current_
 * begins, current_ for the rest, so a new rate can wait for the next frame start. Only these two
 * rates are remembered.
 */
#include "machine/vga/frame_clock.h"

#include <numeric>

namespace {
// floor(value * num / den) and friends without overflow: value is split by
// the divisor first, so every product stays below num * den (under 2^53).
int64_t MulDivFloor(int64_t value, int64_t num, int64_t den) {
  // A true floor only for values of 0 or more, because C++ division rounds toward zero.
  return value / den * num + value % den * num / den;
}
int64_t MulDivCeil(int64_t value, int64_t num, int64_t den) {
  return value / den * num + (value % den * num + den - 1) / den;
}
}  // namespace

FrameClock::FrameClock(const ScanTiming& timing)
    : previous_(MakeSegment(timing, 0, 0)), current_(previous_) {}

FrameClock::Segment FrameClock::MakeSegment(const ScanTiming& timing, Time start, uint64_t frame) {
  const int64_t num = static_cast<int64_t>(timing.DotsPerLine) * kSecond;
  const int64_t den = timing.DotClockHz;
  // Reducing the fraction keeps later products small. Mode 13h gives 800 * 10^12 / 25,175,000 =
  // 32,000,000,000 / 1007, about 31,777,557 ps a line.
  const int64_t divisor = std::gcd(num, den);
  return Segment{start, frame, num / divisor, den / divisor, timing};
}

void FrameClock::SetTiming(const ScanTiming& timing, Time now) {
  if (now <= 0) {
    previous_ = current_ = MakeSegment(timing, 0, 0);
    return;
  }
  // A second change before the last one took effect only replaces its rate.
  if (now < current_.Start) {
    // previous_ stays as it is, since it still times the frame in progress.
    current_ = MakeSegment(timing, current_.Start, current_.Frame);
    return;
  }
  // Both values must be worked out before the segments move, because they are measured with the
  // rate being retired.
  const uint64_t next = FrameAt(now) + 1;
  const Time start = FrameStart(next);
  previous_ = current_;
  current_ = MakeSegment(timing, start, next);
}

Time FrameClock::Segment::LineStart(int64_t line) const {
  return Start + MulDivFloor(line, LinePsNum, LinePsDen);
}

int64_t FrameClock::Segment::LinesAt(Time now) const {
  if (now < Start) return 0;
  // The largest line L whose start is at or before now: L * num / den < elapsed + 1.
  return MulDivCeil(now - Start + 1, LinePsDen, LinePsNum) - 1;
}

const FrameClock::Segment& FrameClock::SegmentAt(Time now) const {
  return now < current_.Start ? previous_ : current_;
}

const FrameClock::Segment& FrameClock::SegmentOf(uint64_t frame) const {
  return frame < current_.Frame ? previous_ : current_;
}

uint64_t FrameClock::FrameAt(Time now) const {
  const Segment& segment = SegmentAt(now);
  return segment.Frame + static_cast<uint64_t>(segment.LinesAt(now) / kLinesPerFrame);
}

Time FrameClock::FrameStart(uint64_t frame) const {
  const Segment& segment = SegmentOf(frame);
  return segment.LineStart(static_cast<int64_t>(frame - segment.Frame) * kLinesPerFrame);
}

Time FrameClock::RetraceStart(uint64_t frame) const {
  const Segment& segment = SegmentOf(frame);
  return segment.LineStart(static_cast<int64_t>(frame - segment.Frame) * kLinesPerFrame +
                           kRetraceFirstLine);
}

bool FrameClock::InRetrace(Time now) const {
  const int64_t line = SegmentAt(now).LinesAt(now) % kLinesPerFrame;
  return line >= kRetraceFirstLine && line < kRetraceEndLine;
}

bool FrameClock::DisplayDisabled(Time now) const {
  const Segment& segment = SegmentAt(now);
  const int64_t line = segment.LinesAt(now);
  if (line % kLinesPerFrame >= kVisibleLines) return true;
  const Time into_line = now - segment.LineStart(line);
  const Time line_length = segment.LineStart(line + 1) - segment.LineStart(line);
  // Cross-multiplied, so no fraction is lost: 640 of 800 dots puts blanking at four fifths of the
  // line.
  return into_line * segment.Timing.DotsPerLine >= line_length * segment.Timing.VisibleDots;
}

Time FrameClock::NextRetraceStart(Time now) const {
  const uint64_t frame = FrameAt(now);
  const Time start = RetraceStart(frame);
  // At the exact start of a retrace this moves on to the next frame, whose own segment supplies
  // the rate.
  return start > now ? start : RetraceStart(frame + 1);
}
