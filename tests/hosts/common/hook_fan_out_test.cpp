#include "hosts/common/hook_fan_out.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Notes each Pace in a shared log under its own name.
class PaceLog : public HostHooks {
 public:
  PaceLog(std::string& log, char name, bool wants) : log_(log), name_(name), wants_(wants) {}
  void Pace(Time) override { log_ += name_; }
  bool WantsPace() const override { return wants_; }

 private:
  std::string& log_;
  char name_;
  bool wants_;
};

// Pace skips the hooks that do nothing there, a fan-out of only such hooks
// included, and reaches the others in the order they were added, however
// deeply they sit.
TEST(HookFanOut, PacesOnlyTheHooksThatWantIt) {
  std::string log;
  PaceLog a(log, 'a', true), b(log, 'b', false), c(log, 'c', true), d(log, 'd', false);
  HookFanOut inner, idle, outer;
  inner.Add(&b);
  inner.Add(&c);
  idle.Add(&d);
  outer.Add(&a);
  outer.Add(&idle);
  outer.Add(&inner);
  EXPECT_FALSE(idle.WantsPace());
  EXPECT_TRUE(outer.WantsPace());
  outer.Pace(0);
  outer.Pace(kMillisecond);
  EXPECT_EQ(log, "acac");
}

}  // namespace
