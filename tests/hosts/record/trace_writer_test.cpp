/*
 * Checks single trace lines against fixed text, then checks a whole file against lines built with
 * the same FormatTraceLine, so only the first test pins the format itself. Successful runs call
 * Open, then Trace, then Finish, and an empty string from Open or Finish means no error. The
 * failure tests search the returned message for its wording and the path.
 */
#include "hosts/record/trace_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixtures/machine_harness.h"

namespace {

TEST(TraceLine, TimeInMicrosecondsKindPortAndValue) {
  struct Case {
    PortAccess Access;
    const char* Line;
  };
  // Times and ports are not padded in front. Values take two hex digits, or four for kOut16, so
  // 0x0F there becomes 000f.
  const Case cases[] = {
      {{0, PortAccessKind::kIn, 0x3DA, 0x08}, "0.000 in 3da 08"},
      {{1 * kMicrosecond + 5 * kNanosecond, PortAccessKind::kOut, 0x20, 0x20}, "1.005 out 20 20"},
      {{999, PortAccessKind::kOut, 0x40, 0x0}, "0.000 out 40 00"},  // under 1 ns: cut
      {{12 * kSecond + 345678 * kNanosecond, PortAccessKind::kOut16, 0x344, 0x0F},
       "12000345.678 out16 344 000f"},
      {{3600 * kSecond, PortAccessKind::kOut16, 0x344, 0xBEEF}, "3600000000.000 out16 344 beef"},
      {{kMillisecond, PortAccessKind::kIn, 0xFFFF, 0xFF}, "1000.000 in ffff ff"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTraceLine(c.Access), c.Line);
}

TEST(TraceWriter, WritesEveryAccessAsALine) {
  TempDirectory folder;
  const auto path = folder.Path() / "trace.txt";
  TraceWriter writer;
  ASSERT_EQ(writer.Open(path), "");
  std::ostringstream expected;
  // Enough lines to pass through the buffer several times.
  for (int i = 0; i < 5000; ++i) {
    // The values repeat after 256 accesses, but the times differ, so a lost or reordered line
    // still shows.
    PortAccess access{i * kMicrosecond, PortAccessKind::kOut, 0x245,
                      static_cast<uint16_t>(i & 0xFF)};
    writer.Trace(access);
    expected << FormatTraceLine(access) << "\n";
  }
  ASSERT_EQ(writer.Finish(true), "");
  std::ifstream file(path);
  std::stringstream written;
  written << file.rdbuf();
  EXPECT_EQ(written.str(), expected.str());
}

TEST(TraceWriter, ReportsAFileThatCannotBeCreated) {
  TempDirectory folder;
  TraceWriter writer;
  const std::string error = writer.Open(folder.Path() / "missing" / "trace.txt");
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_NE(error.find("missing/trace.txt"), std::string::npos) << error;
}

TEST(TraceWriter, ReportsAWriteThatFails) {
  TraceWriter writer;
  // This Linux device opens normally and fails writes for lack of space, so the error can only
  // surface after Open.
  ASSERT_EQ(writer.Open("/dev/full"), "");
  writer.Trace({0, PortAccessKind::kIn, 0x3DA, 0});
  EXPECT_NE(writer.Finish(true).find("cannot write /dev/full"), std::string::npos);
}

}  // namespace
