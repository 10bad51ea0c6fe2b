#include "hosts/common/pc_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

// The window, the terminal and the page find keys by name: a name given twice
// would hide a key, and a code typed by no key would never be pressed.
TEST(PcKeys, EachNameOnceAndEachKeyTypesSomething) {
  std::set<std::string_view> names;
  for (const PcKey& key : PcKeys()) {
    EXPECT_TRUE(names.insert(key.Name).second) << key.Name;
    EXPECT_EQ(FindPcKey(key.Name), &key);
    EXPECT_NE(key.Normal | key.Shifted, 0) << key.Name;
  }
  EXPECT_EQ(FindPcKey("ShiftLeft"), nullptr);
}

}  // namespace
