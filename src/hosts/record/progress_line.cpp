/*
 * Keeps one status line on a terminal by drawing over it: Pace draws at most twice a second while
 * the run goes on, and Clear wipes the line before other text follows.
 */
#include "hosts/record/progress_line.h"

#include <unistd.h>

#include <chrono>

namespace {

// Pace comes once a millisecond of machine time, a few hundred thousand
// times a wall second: the clock is read on every 64th.
constexpr unsigned kCallsPerLook = 64;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* err, bool terminal, WallSeconds wall)
    : err_(err), terminal_(terminal), wall_(std::move(wall)) {
  // Off a terminal the clock stays unread, as Pace returns before it looks at start_ or next_.
  if (terminal_) {
    start_ = wall_();
    next_ = start_ + kQuietSeconds;
  }
}

ProgressLine::ProgressLine(std::FILE* err)
    : ProgressLine(err, isatty(fileno(err)) == 1, SteadySeconds) {}

ProgressLine::~ProgressLine() { Clear(); }

std::string ProgressLine::Text(Time machine, double wall_seconds) {
  // 83.4 s of machine time in 0.5 s of wall time prints as 1:23.4 and 167x; a wall time of zero
  // prints 0x.
  const double seconds = static_cast<double>(machine) / kSecond;
  const int minutes = static_cast<int>(seconds / 60);
  char text[96];
  std::snprintf(text, sizeof text, "machine time %d:%04.1f, %.0fx real time", minutes,
                seconds - 60.0 * minutes, wall_seconds > 0 ? seconds / wall_seconds : 0.0);
  return text;
}

void ProgressLine::Pace(Time now) {
  if (!terminal_ || ++calls_ % kCallsPerLook != 0) return;
  const double wall = wall_();
  if (wall < next_) return;
  // Counted from this look, so a late call brings no burst of redraws.
  next_ = wall + kEverySeconds;
  std::fprintf(err_, "\rquarrytone-record: %s\033[K", Text(now, wall - start_).c_str());
  std::fflush(err_);
  shown_ = true;
}

void ProgressLine::Clear() {
  // Makes a second call, such as the destructor's, print nothing.
  if (!shown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  shown_ = false;
}
