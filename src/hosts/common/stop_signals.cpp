/*
 * Turns SIGINT and SIGTERM into an exception thrown where the run can unwind: the handler notes
 * the number in a global, and the hook checks it at each pace or idle call.
 */
#include "hosts/common/stop_signals.h"

#include <signal.h>

#include <array>

namespace {

// A handler reaches nothing but globals: the caught signal and the handlers
// it replaced, set only while a StopSignals lives.
volatile sig_atomic_t caught = 0;
constexpr std::array<int, 2> kStopSignals = {SIGINT, SIGTERM};
std::array<struct sigaction, kStopSignals.size()> previous;

// Only the arriving signal gets its old handler back: after SIGINT, a first SIGTERM still lands
// here, and the number kept stays SIGINT's.
void OnStop(int signal_number) {
  if (caught == 0) caught = signal_number;
  for (size_t i = 0; i < kStopSignals.size(); ++i)
    if (kStopSignals[i] == signal_number) sigaction(signal_number, &previous[i], nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  // Cleared before the handlers go in, so that a signal arriving during setup is kept.
  caught = 0;
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
  caught = 0;
  for (size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &previous[i], nullptr);
}

StopSignalsBlocked::StopSignalsBlocked() {
  sigset_t stop;
  sigemptyset(&stop);
  for (int signal_number : kStopSignals) sigaddset(&stop, signal_number);
  // New threads inherit their creator's mask, so this must come before they start.
  pthread_sigmask(SIG_BLOCK, &stop, &previous_);
}

StopSignalsBlocked::~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int StopSignals::Caught() { return caught; }

void StopSignals::Pretend(int signal) { caught = signal; }

void InterruptOnSignal::Pace(Time) {
  if (const int signal = StopSignals::Caught(); signal != 0) throw RunInterrupted{signal};
}

Time InterruptOnSignal::Idle(Time now, Time next_event) {
  Pace(now);
  return next_event;
}
