#include "hosts/common/card_collector.h"

#include <algorithm>

#include "machine/gf1/gf1.h"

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
  if (card_ != nullptr) card_->CatchUp(now);
}
