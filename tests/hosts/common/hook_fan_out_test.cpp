#include "hosts/common/hook_fan_out.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Notes each Pace in a shared log under its own name.
class PaceLog : public HostHooks {
 public:
  PaceLog(std::string& log, char name, Time interval)
      : log_(log), name_(name), interval_(interval) {}
  void Pace(Time) override { log_ += name_; }
  Time PaceInterval() const override { return interval_; }

 private:
  std::string& log_;
  char name_;
  Time interval_;
};

// Pace skips the hooks that do nothing there, a fan-out of only such hooks
// included, and reaches the others in the order they were added, however
// deeply they sit; the fan-out asks for the shortest interval among them.
TEST(HookFanOut, PacesOnlyTheHooksThatWantIt) {
  std::string log;
  PaceLog a(log, 'a', 10 * kMillisecond), b(log, 'b', kNever), c(log, 'c', kMillisecond),
      d(log, 'd', kNever);
  HookFanOut inner, idle, outer;
  inner.Add(&b);
  inner.Add(&c);
  idle.Add(&d);
  outer.Add(&a);
  outer.Add(&idle);
  outer.Add(&inner);
  EXPECT_EQ(idle.PaceInterval(), kNever);
  EXPECT_EQ(outer.PaceInterval(), kMillisecond);
  outer.Pace(0);
  outer.Pace(kMillisecond);
  EXPECT_EQ(log, "acac");
}

}  // namespace
