// The default show with its own song, run whole on the machine: it ends by
// itself when the song gets to order 63, row 12, at the time the song tool
// foretells, and the card's mix never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixtures/machine_harness.h"
#include "hosts/common/show_files.h"
#include "player/player.h"
#include "song/module_view.h"
#include "song/timing.h"

namespace {

// Keeps only the loudest sample, the timer programming and when the player
// first stood at order 63, not the whole run.
class PeakHooks : public RecordingHooks {
 public:
  int Peak = 0;
  Time FirstTimerWrite = -1, LastTimerWrite = -1, Order63At = -1;

  void Pace(Time now) override {
    if (Order63At < 0 && FirstTimerWrite >= 0 && PlayerPosition.OrderPosition == 63)
      Order63At = now;
  }

  void Audio(const int16_t* stereo, size_t frames, double) override {
    for (size_t i = 0; i < 2 * frames; ++i) Peak = std::max(Peak, std::abs(int{stereo[i]}));
  }
  // Port 43h takes the timer's mode byte: first when the player starts, last
  // when it is removed.
  void Trace(const PortAccess& access) override {
    if (access.Kind != PortAccessKind::kOut || access.Port != 0x43) return;
    if (FirstTimerWrite < 0) FirstTimerWrite = access.At;
    LastTimerWrite = access.At;
  }
};

TEST(SongShow, EndsOnItsOwnWhereTheSongSaysAndNeverClips) {
  const ShowFiles built{QUARRYTONE_DEFAULT_MODULE, QUARRYTONE_DEFAULT_PICTURES};
  if (!std::filesystem::exists(*built.Module) || !std::filesystem::exists(*built.Pictures))
    GTEST_SKIP() << "the show's files are not built";
  std::ifstream in(*built.Module, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  song::SongTiming timing = song::WalkSong(song::ReadModule(bytes));
  ASSERT_TRUE(timing.EndAt);

  MachineConfig config;
  config.StandIns = StandInsFor(built);
  PeakHooks hooks;
  hooks.KeepTrace = false;
  RunOutcome outcome = RunSystem(config, &hooks);

  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Console;
  ASSERT_GE(hooks.FirstTimerWrite, 0);
  auto since_start = [&](Time at) {
    return static_cast<double>(at - hooks.FirstTimerWrite) / kSecond;
  };
  // The handler's own work (the ramps it waits for) adds a little to every
  // tempo change, so the run may lag the foretold times by a fraction of a second.
  ASSERT_GE(hooks.Order63At, 0);
  EXPECT_GE(since_start(hooks.Order63At), *timing.OrderReachedAt[63]);
  EXPECT_LT(since_start(hooks.Order63At), *timing.OrderReachedAt[63] + 0.5);
  EXPECT_GE(since_start(hooks.LastTimerWrite), *timing.EndAt);
  EXPECT_LT(since_start(hooks.LastTimerWrite), *timing.EndAt + 0.5);
  EXPECT_GT(hooks.Peak, 4000) << "the song is hardly heard";
  EXPECT_LT(hooks.Peak, 32767) << "the mix clips";
}

}  // namespace
