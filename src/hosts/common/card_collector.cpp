/*
 * Collects the card's sound and notes the time in last_ on both routes, so a collection made while
 * idle also puts off the next paced one.
 */
#include "hosts/common/card_collector.h"

#include <algorithm>

#include "machine/machine.h"

bool CardCollector::CollectIfDue(Time now) {
  if (now - last_ < kInterval) return false;
  Collect(now);
  return true;
}

Time CardCollector::CollectAndWake(Time now, Time next_event) {
  Collect(now);
  return std::min(next_event, now + kInterval);
}

void CardCollector::Collect(Time now) {
  last_ = now;
  if (machine_ != nullptr) machine_->CollectSound(now);
}
