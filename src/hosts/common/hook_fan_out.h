// Hands everything the machine produces to several hosts' hooks in turn.
#pragma once

#include <vector>

#include "machine/host_hooks.h"

class HookFanOut : public HostHooks {
 public:
  // Hooks are called in the order added; they must outlive the fan-out.
  void Add(HostHooks* hooks) { hooks_.push_back(hooks); }

  void Console(std::string_view utf8) override;
  void Frame(const VgaFrame& frame) override;
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  void Trace(const PortAccess& access) override;
  void Pace(Time now) override;
  // The earliest time any of the hooks wants the clock moved to.
  Time Idle(Time now, Time next_event) override;
  bool WantsFrames() const override;
  bool WantsTrace() const override;
  bool WantsPixelsOfIndexedFrames() const override;

 private:
  std::vector<HostHooks*> hooks_;
};
