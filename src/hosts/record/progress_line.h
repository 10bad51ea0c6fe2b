// How far a long recording is, on a terminal.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/host_hooks.h"

// Once a run has taken a few seconds of wall time, one line on the terminal,
// rewritten twice a second: the machine time done, the share of the run's
// expected length and the wall time left where that is known, and the speed
// against real time. Nothing at all when `err` is not a terminal. The show's
// console text, which goes to the same terminal, is never written into it:
// the line is cleared before each piece of text and drawn again only once the
// text has ended its line. It is cleared at the end too, so the messages
// after it start on a clean line.
class ProgressLine : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  using WallSeconds = std::function<double()>;
  static constexpr double kQuietSeconds = 2;
  static constexpr double kEverySeconds = 0.5;

  // `terminal` says whether `err` is one; `wall` gives seconds from any start;
  // `length` is the machine time the run is expected to take, if known.
  ProgressLine(std::FILE* err, bool terminal, WallSeconds wall, std::optional<Time> length);
  ProgressLine(std::FILE* err, std::optional<Time> length);  // stderr's kind, the steady clock
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Add before the console writer, so that the line is gone before the text comes.
  void Console(std::string_view utf8) override;
  void Pace(Time now) override;
  Time PaceInterval() const override { return terminal_ ? kMillisecond : kNever; }
  void Clear();

  // "machine time 1:23.4 of 3:58.0 (35%), 187x real time, 0:01 left", or
  // without `length` "machine time 1:23.4, 187x real time".
  static std::string Text(Time machine, double wall_seconds, std::optional<Time> length);

 private:
  std::FILE* err_;
  bool terminal_;
  WallSeconds wall_;
  std::optional<Time> length_;
  double start_ = 0;
  double next_ = 0;
  unsigned calls_ = 0;
  bool shown_ = false;
  bool text_at_line_start_ = true;
};
