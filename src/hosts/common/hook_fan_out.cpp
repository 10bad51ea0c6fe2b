/*
 * Passes each call on to the hooks in the order added, and combines their answers: one yes is
 * enough for a wish, and the earliest time wins. Pace goes to a shorter list, settled in Add.
 */
#include "hosts/common/hook_fan_out.h"

#include <algorithm>

void HookFanOut::Add(HostHooks* hooks) {
  hooks_.push_back(hooks);
  // The interval is asked for once, here; a later change in the hook's answer goes unnoticed.
  const Time interval = hooks->PaceInterval();
  if (interval == kNever) return;
  pacing_.push_back(hooks);
  pace_interval_ = std::min(pace_interval_, interval);
}

void HookFanOut::Console(std::string_view utf8) {
  for (HostHooks* h : hooks_) h->Console(utf8);
}

void HookFanOut::Frame(const VgaFrame& frame) {
  for (HostHooks* h : hooks_) h->Frame(frame);
}

void HookFanOut::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  for (HostHooks* h : hooks_) h->Audio(stereo, frames, frames_per_second);
}

void HookFanOut::Trace(const PortAccess& access) {
  for (HostHooks* h : hooks_) h->Trace(access);
}

void HookFanOut::Pace(Time now) {
  for (HostHooks* h : pacing_) h->Pace(now);
}

Time HookFanOut::Idle(Time now, Time next_event) {
  Time until = next_event;
  // Each hook is given the earliest time found so far, and min keeps a later hook from putting it
  // off.
  for (HostHooks* h : hooks_) until = std::min(until, h->Idle(now, until));
  return std::max(until, now);
}

bool HookFanOut::WantsFrames() const {
  for (const HostHooks* h : hooks_)
    if (h->WantsFrames()) return true;
  return false;
}

bool HookFanOut::WantsTrace() const {
  for (const HostHooks* h : hooks_)
    if (h->WantsTrace()) return true;
  return false;
}

bool HookFanOut::WantsPixelsOfIndexedFrames() const {
  // A hook that takes no frames has no say about their pixels.
  for (const HostHooks* h : hooks_)
    if (h->WantsFrames() && h->WantsPixelsOfIndexedFrames()) return true;
  return false;
}
