// How far a long recording is, on a terminal.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "machine/host_hooks.h"

// Once a run has taken a few seconds of wall time, one line on the terminal,
// rewritten twice a second: the machine time done and the speed against
// real time. Nothing at all when `err` is not a terminal. The line is
// cleared at the end, so the messages after it start on a clean line.
class ProgressLine : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  using WallSeconds = std::function<double()>;
  static constexpr double kQuietSeconds = 2;
  static constexpr double kEverySeconds = 0.5;

  // `terminal` says whether `err` is one; `wall` gives seconds from any start.
  ProgressLine(std::FILE* err, bool terminal, WallSeconds wall);
  explicit ProgressLine(std::FILE* err);  // stderr's kind, the steady clock
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Pace(Time now) override;
  void Clear();

  // "machine time 1:23.4, 187x real time"
  static std::string Text(Time machine, double wall_seconds);

 private:
  std::FILE* err_;
  bool terminal_;
  WallSeconds wall_;
  double start_ = 0;
  double next_ = 0;
  unsigned calls_ = 0;
  bool shown_ = false;
};
