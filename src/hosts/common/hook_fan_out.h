// Hands everything the machine produces to several hosts' hooks in turn.
#pragma once

#include <vector>

#include "machine/host_hooks.h"

class HookFanOut : public HostHooks {
 public:
  // Hooks are called in the order added; they must outlive the fan-out. A
  // fan-out is added to another once its own hooks are in.
  void Add(HostHooks* hooks);

  void Console(std::string_view utf8) override;
  void Frame(const VgaFrame& frame) override;
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  void Trace(const PortAccess& access) override;
  // Only to the hooks that do something there, as often as the most
  // frequent of them asks.
  void Pace(Time now) override;
  Time PaceInterval() const override { return pace_interval_; }
  // The earliest time any of the hooks wants the clock moved to.
  Time Idle(Time now, Time next_event) override;
  bool WantsFrames() const override;
  bool WantsTrace() const override;
  bool WantsPixelsOfIndexedFrames() const override;

 private:
  std::vector<HostHooks*> hooks_;
  std::vector<HostHooks*> pacing_;  // those of hooks_ that want Pace
  Time pace_interval_ = kNever;
};
