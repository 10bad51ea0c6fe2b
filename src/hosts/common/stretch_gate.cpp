#include "hosts/common/stretch_gate.h"

#include <algorithm>

StretchGate::StretchGate(HostHooks& inner, Time from, Time to)
    : inner_(inner), from_(from), to_(to) {}

void StretchGate::Attach(Machine* machine) {
  machine_ = machine;
  audio_seen_ = 0;
  frame_passed_ = false;
  arrived_yet_ = false;
}

bool StretchGate::Inside(Time now) {
  if (now < from_) return false;
  if (!arrived_yet_) {
    arrived_yet_ = true;
    if (arrived_) arrived_(now);
  }
  return now < to_;
}

void StretchGate::Frame(const VgaFrame& frame) {
  if (frame.At < from_ || frame.At >= to_ || !Inside(frame.At)) return;
  if (frame_passed_) {
    inner_.Frame(frame);
    return;
  }
  frame_passed_ = true;
  VgaFrame first = frame;
  first.Changed = true;
  inner_.Frame(first);
}

uint64_t StretchGate::CardFramesDue(Time t) const {
  return machine_ != nullptr && t != kNever ? machine_->SoundFramesDueAt(t) : UINT64_MAX;
}

// A piece of sound comes as the card renders, up to the machine's present
// time: a piece handed over before `from` lies wholly before it.
void StretchGate::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  const uint64_t first = audio_seen_;
  audio_seen_ += frames;
  if (machine_ == nullptr || machine_->Now() < from_) return;
  Inside(machine_->Now());
  const uint64_t begin = std::max(first, CardFramesDue(from_));
  const uint64_t end = std::min(audio_seen_, CardFramesDue(to_));
  if (begin >= end) return;
  inner_.Audio(stereo + 2 * (begin - first), static_cast<size_t>(end - begin), frames_per_second);
}

void StretchGate::Trace(const PortAccess& access) {
  if (access.At >= from_ && access.At < to_) inner_.Trace(access);
}

void StretchGate::Pace(Time now) {
  if (Inside(now)) inner_.Pace(now);
}

Time StretchGate::Idle(Time now, Time next_event) {
  // Before the stretch the clock moves as far as a run without hooks would
  // move it: an earlier stop would add polls, which the trace shows.
  if (!Inside(now)) return next_event;
  return inner_.Idle(now, next_event);
}
