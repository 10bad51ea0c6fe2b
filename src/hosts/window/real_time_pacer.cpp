/*
 * Ties machine time to the wall clock through one offset, set on the first call and moved only
 * when the machine lags too far. Pace and Idle both bring that offset up to date first, then
 * either sleep or, with no time to spare, poll for input.
 */
#include "hosts/window/real_time_pacer.h"

#include <algorithm>

RealTimePacer::RealTimePacer(WallClock& clock, InputWaiter* input) : clock_(clock), input_(input) {}

void RealTimePacer::Pace(Time now) {
  Anchor(now);
  CatchUpLag(now);
  if (now - WallAsMachine() > kSlack) {
    SleepUntil(now);
  } else {
    PollNowAndThen(now);
  }
}

Time RealTimePacer::Idle(Time now, Time next_event) {
  Anchor(now);
  CatchUpLag(now);
  const Time wall = WallAsMachine();
  if (next_event <= wall) {
    PollNowAndThen(now);
    return next_event;
  }
  const Time until = std::min(next_event, std::max(now, wall) + kLongestIdle);
  if (!SleepUntil(until)) return until;
  // Input can end the sleep while the wall clock is still behind `now`; the clamp keeps machine
  // time from running backwards.
  return std::clamp(WallAsMachine(), now, until);
}

void RealTimePacer::Anchor(Time now) {
  if (anchored_) return;
  anchored_ = true;
  origin_ = clock_.Now() - now;
}

Time RealTimePacer::WallAsMachine() { return clock_.Now() - origin_; }

void RealTimePacer::CatchUpLag(Time now) {
  const Time lag = WallAsMachine() - now;
  // Taking up the whole lag puts both level: 300 ms behind becomes 0.
  if (lag > kLongestLag) origin_ += lag;
}

void RealTimePacer::PollNowAndThen(Time now) {
  if (input_ == nullptr || now - last_poll_ < kPollInterval) return;
  input_->Poll();
  last_poll_ = now;
}

bool RealTimePacer::SleepUntil(Time until) {
  last_poll_ = until;
  if (input_ == nullptr) {
    clock_.SleepUntil(until + origin_);
    return false;
  }
  // A wait may end early without input, so the time left is worked out afresh.
  for (Time left = until - WallAsMachine(); left > 0; left = until - WallAsMachine()) {
    if (input_->WaitFor(left)) return true;
  }
  return false;
}
