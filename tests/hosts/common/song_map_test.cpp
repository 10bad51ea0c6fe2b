#include "hosts/common/song_map.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/machine_harness.h"

namespace {

// A map made ahead of time for one pair of files must never be taken for
// another: any change of either file's bytes, or bytes moved from one file to
// the other, gives another fingerprint.
TEST(ShowFingerprint, TellsEveryOtherPairOfFilesApart) {
  TempDirectory folder;
  auto pair = [&](const std::string& module, const std::string& pictures) {
    std::ofstream(folder.Path() / "m", std::ios::binary) << module;
    std::ofstream(folder.Path() / "p", std::ios::binary) << pictures;
    return ShowFingerprint(folder.Path() / "m", folder.Path() / "p");
  };
  const std::optional<uint64_t> original = pair("SCRM module", "pictures");
  ASSERT_TRUE(original.has_value());
  EXPECT_EQ(pair("SCRM module", "pictures"), original);
  for (auto [module, pictures] : {std::pair{"SCRM modulf", "pictures"},
                                  {"SCRM module", "picturet"},
                                  {"SCRM modul", "epictures"},
                                  {"pictures", "SCRM module"},
                                  {"SCRM module", ""}}) {
    EXPECT_NE(pair(module, pictures), original) << module << " / " << pictures;
  }
  EXPECT_EQ(ShowFingerprint(folder.Path() / "m", folder.Path() / "missing"), std::nullopt);
}

}  // namespace
