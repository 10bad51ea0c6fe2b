// Collects the card's output every few milliseconds of machine time. Left to
// itself the machine hands sound over once per displayed frame; smaller,
// steadier pieces let the ring before the audio device run with less latency.
#pragma once

#include "machine/host_hooks.h"

class Machine;

class CardCollector : public HostHooks {
 public:
  static constexpr Time kInterval = 4 * kMillisecond;

  // The machine these hooks serve; its card, if it has one, is collected.
  void Attach(Machine* machine) {
    machine_ = machine;
    last_ = 0;
  }

  void Pace(Time now) override { CollectIfDue(now); }
  // Collects, and has the machine wake again within kInterval to collect more.
  Time Idle(Time now, Time next_event) override { return CollectAndWake(now, next_event); }
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }

  // The same for a host that holds a collector among its own hooks: true
  // when kInterval had passed and the card was collected.
  bool CollectIfDue(Time now);
  Time CollectAndWake(Time now, Time next_event);

 private:
  void Collect(Time now);

  Machine* machine_ = nullptr;
  Time last_ = 0;
};
