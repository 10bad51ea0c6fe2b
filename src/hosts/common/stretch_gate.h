// A stretch of a run: what the machine produces from one machine time up to
// another, passed on to the hooks behind the gate; the rest of the run goes
// nowhere. The run itself is the whole run, from power-on, so the stretch is
// exactly that stretch of a whole run. Before the stretch the machine runs
// flat out: pacing and idle sleeps are not passed on.
#pragma once

#include <cstdint>
#include <functional>

#include "machine/host_hooks.h"
#include "machine/machine.h"

class StretchGate : public HostHooks {
 public:
  // `inner` must outlive the gate; `from` < `to`.
  StretchGate(HostHooks& inner, Time from, Time to = kNever);

  // The machine whose output passes: its clock and its card place each
  // sound frame in time. Called before the run.
  void Attach(Machine* machine);
  // The next run's stretch begins at `from` instead.
  void Restart(Time from) { from_ = from; }
  // Called once, at the first hook call at or after `from`.
  void OnArrival(std::function<void(Time now)> arrived) { arrived_ = std::move(arrived); }

  Time From() const { return from_; }
  bool Arrived() const { return arrived_yet_; }

  void Console(std::string_view utf8) override { inner_.Console(utf8); }
  // Frames whose retrace starts inside the stretch. The first of them is
  // passed on as changed: it shows the picture on the screen as the stretch
  // begins.
  void Frame(const VgaFrame& frame) override;
  // The card's frames completed from `from` on and not yet by `to`.
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  void Trace(const PortAccess& access) override;
  void Pace(Time now) override;
  Time Idle(Time now, Time next_event) override;
  bool WantsFrames() const override { return inner_.WantsFrames(); }
  bool WantsTrace() const override { return inner_.WantsTrace(); }
  bool WantsPixelsOfIndexedFrames() const override { return inner_.WantsPixelsOfIndexedFrames(); }

 private:
  bool Inside(Time now);  // and says so once on arrival
  uint64_t CardFramesDue(Time t) const;

  HostHooks& inner_;
  Time from_;
  Time to_;
  Machine* machine_ = nullptr;
  std::function<void(Time)> arrived_;
  bool arrived_yet_ = false;
  bool frame_passed_ = false;
  uint64_t audio_seen_ = 0;  // card frames handed over so far, from power-on
};
