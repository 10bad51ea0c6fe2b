/*
 * Keeps one status line on a terminal, rewritten in place as the run goes on. Pace draws it at
 * intervals of wall time, and Console takes it away when the show prints text and notes whether
 * that text ended its line. Pace draws nothing until it has, so the status never overwrites a
 * half-finished line.
 */
#include "hosts/record/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Pace comes once a millisecond of machine time, a few hundred thousand
// times a wall second: the clock is read on every 64th.
constexpr unsigned kCallsPerLook = 64;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "1:23.4"
std::string MinutesAndTenths(double seconds) {
  // Rounded before it is split, so that 59.96 gives 600 tenths and "1:00.0", not "0:60.0".
  const long tenths = std::lround(seconds * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

// "0:07"
std::string MinutesAndSeconds(double seconds) {
  const long whole = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* err, bool terminal, WallSeconds wall,
                           std::optional<Time> length)
    : err_(err), terminal_(terminal), wall_(std::move(wall)), length_(length) {
  if (terminal_) {
    start_ = wall_();
    // A run shorter than kQuietSeconds shows no line at all.
    next_ = start_ + kQuietSeconds;
  }
}

ProgressLine::ProgressLine(std::FILE* err, std::optional<Time> length)
    : ProgressLine(err, isatty(fileno(err)) == 1, SteadySeconds, length) {}

ProgressLine::~ProgressLine() { Clear(); }

// For 30 s of 120 s after 2 wall seconds: "machine time 0:30.0 of 2:00.0 (25%), 15x real time,
// 0:06 left", the rest being 90 / 15. With no wall time passed the speed is 0 and the time left is
// omitted, which also avoids dividing by it. Past the length, the share stays at 100% and the time
// left at 0.
std::string ProgressLine::Text(Time machine, double wall_seconds, std::optional<Time> length) {
  const double seconds = static_cast<double>(machine) / kSecond;
  const double speed = wall_seconds > 0 ? seconds / wall_seconds : 0.0;
  std::string text = "machine time " + MinutesAndTenths(seconds);
  char figures[64];
  if (length && *length > 0) {
    const double total = static_cast<double>(*length) / kSecond;
    const double share = std::min(1.0, seconds / total);
    std::snprintf(figures, sizeof figures, " (%.0f%%)", 100 * share);
    text += " of " + MinutesAndTenths(total) + figures;
  }
  std::snprintf(figures, sizeof figures, ", %.0fx real time", speed);
  text += figures;
  if (length && *length > 0 && speed > 0) {
    const double left = std::max(0.0, static_cast<double>(*length) / kSecond - seconds) / speed;
    text += ", " + MinutesAndSeconds(left) + " left";
  }
  return text;
}

void ProgressLine::Console(std::string_view utf8) {
  if (utf8.empty()) return;
  Clear();
  text_at_line_start_ = utf8.back() == '\n';
}

void ProgressLine::Pace(Time now) {
  if (!terminal_ || ++calls_ % kCallsPerLook != 0) return;
  const double wall = wall_();
  if (wall < next_ || !text_at_line_start_) return;
  next_ = wall + kEverySeconds;
  // The return goes back to the line's start, and the escape erases what a longer text before it
  // left behind.
  std::fprintf(err_, "\rquarrytone-record: %s\033[K", Text(now, wall - start_, length_).c_str());
  std::fflush(err_);
  shown_ = true;
}

void ProgressLine::Clear() {
  // Without a terminal shown_ stays false, so no escape codes get into a redirected output.
  if (!shown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  shown_ = false;
}
