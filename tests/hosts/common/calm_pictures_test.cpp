// Calm mode against the default show's first strobe: the large changes of
// luminance a second, counted in the pictures a host is given.
#include "hosts/common/calm_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "hosts/common/stretch_gate.h"

namespace {

namespace fs = std::filesystem;

// The times at which the picture passed on changes by a flash.
class FlashCounter : public HostHooks {
 public:
  bool WantsTrace() const override { return false; }
  bool WantsPixelsOfIndexedFrames() const override { return false; }
  void Frame(const VgaFrame& frame) override {
    if (!frame.Changed && have_) return;
    LuminanceMap now = LuminanceOf(frame);
    if (have_ && LargeLuminanceChange(shown_, now)) Flashes.push_back(frame.At);
    shown_ = std::move(now);
    have_ = true;
  }
  // The most flashes in any one second.
  size_t MostInASecond() const {
    size_t most = 0;
    for (auto first = Flashes.begin(); first != Flashes.end(); ++first) {
      const auto end = std::lower_bound(first, Flashes.end(), *first + kSecond);
      most = std::max(most, static_cast<size_t>(end - first));
    }
    return most;
  }
  std::vector<Time> Flashes;

 private:
  bool have_ = false;
  LuminanceMap shown_;
};

// The default show's opening strobe, orders 0 to 7, from 2 s to 30 s.
FlashCounter CountStrobe(bool calm) {
  TempDirectory folder;
  fs::copy_file(QUARRYTONE_DEFAULT_MODULE, folder.Path() / "speed-up.s3m");
  fs::copy_file(QUARRYTONE_DEFAULT_PICTURES, folder.Path() / "quarrytn.dat");
  FlashCounter counter;
  CalmPictures pictures(counter, calm);
  StretchGate gate(pictures, 2 * kSecond, 30 * kSecond);
  MachineConfig config;
  config.Directory = folder.Path();
  config.StopAt = 30 * kSecond;
  Machine machine(config, &gate);
  gate.Attach(&machine);
  machine.Run(Program{ZeroSystemGlobals, Main});
  return counter;
}

TEST(CalmPictures, KeepTheStrobeToThreeFlashesASecond) {
  const FlashCounter exact = CountStrobe(false);
  const FlashCounter calm = CountStrobe(true);
  // Exact, the strobe flashes about every 100 ms; calm, three a second at
  // most, and still often enough that the strobe shows.
  EXPECT_GE(exact.MostInASecond(), 7u);
  EXPECT_LE(calm.MostInASecond(), 3u);
  EXPECT_GE(calm.Flashes.size(), 28u);
  EXPECT_LT(calm.Flashes.size(), exact.Flashes.size());
}

TEST(CalmPictures, AFlashTooSoonWaitsAndSmallChangesPassAtOnce) {
  // 8x1 pictures a frame apart; a quarter of the pixels changing is a flash.
  const uint32_t colours[256] = {0x000000, 0xFFFFFF};
  const uint8_t pictures[4][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                  {1, 1, 0, 0, 0, 0, 0, 0},   // a flash: shown
                                  {1, 1, 1, 0, 0, 0, 0, 0},   // an eighth more: shown
                                  {1, 1, 1, 1, 1, 0, 0, 0}};  // a flash too soon: held
  struct Seen : HostHooks {
    std::vector<Time> At;
    void Frame(const VgaFrame& frame) override {
      if (frame.Changed) At.push_back(frame.At);
    }
  } seen;
  CalmPictures calm(seen, true);
  const Time frame = kSecond / 70;
  for (uint64_t n = 0; n < 4; ++n)
    calm.Frame(
        VgaFrame{n, static_cast<Time>(n) * frame, true, 8, 1, nullptr, pictures[n], colours});
  calm.Frame(VgaFrame{4, 4 * frame, false, 8, 1, nullptr, pictures[3], colours});
  // The held picture comes on the first frame a third of a second after the
  // flash before it.
  calm.Frame(VgaFrame{30, kSecond / 2, false, 8, 1, nullptr, pictures[3], colours});
  EXPECT_EQ(seen.At, (std::vector<Time>{0, frame, 2 * frame, kSecond / 2}));
}

}  // namespace
