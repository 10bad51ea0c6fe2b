// The whole show from start to end on a module and a picture file made from
// one input: the driver's flow, the loader, the picture file's read, the
// player and the show script reacting to whatever order and row the module
// reaches, for a bounded stretch of machine time; and the hosts' explanation
// of a run that failed.
//
// The input: a flags byte, the module's length (two bytes, little-endian),
// the module, then the picture bytes. The picture bytes overlay a valid
// picture file from its start, so that mutations reach the pictures the
// script draws, or (flag) are the whole file, so that a short one is read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/driver.h"
#include "driver/file_names.h"
#include "fuzz_support.h"
#include "hosts/common/show_files.h"
#include "show/picture_format.h"

namespace {

// Long enough for the boot dialogue, the music's start and a few pictures;
// a fast module reaches hundreds of rows in it.
constexpr Time kShowStopAt = 12 * kSecond;
constexpr uint16_t kSpaceBar = 0x3920;

constexpr uint8_t kCardSizeBits = 0x03;  // 256, 512, 768 or 1024 KiB
constexpr uint8_t kWholePictureFile = 0x04;
constexpr uint8_t kNoCard = 0x08;
constexpr uint8_t kKeyPress = 0x10;
constexpr uint8_t kHeapBits = 0x60;  // the default heap, or 400, 200 or 100 thousand bytes
constexpr uint8_t kHeapShift = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // All zero bytes are a valid picture file: every picture empty, the
  // palette black.
  static const std::vector<uint8_t> base(kPictureFileSize, 0);
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const size_t module_size = std::min<size_t>(size - 3, data[1] | data[2] << 8);
  const uint8_t* module = data + 3;
  const uint8_t* pictures = module + module_size;
  const size_t picture_size = size - 3 - module_size;
  fuzz::WriteInput(kModuleFileName, module, module_size);
  if ((flags & kWholePictureFile) != 0) {
    fuzz::WriteInput(kPictureFileName, pictures, picture_size);
  } else {
    std::vector<uint8_t> file = base;
    std::memcpy(file.data(), pictures, std::min(picture_size, file.size()));
    fuzz::WriteInput(kPictureFileName, file.data(), file.size());
  }
  MachineConfig config = fuzz::FuzzConfig();
  config.StopAt = kShowStopAt;
  config.CardMemoryKib = 256u * (1u + (flags & kCardSizeBits));
  config.CardPresent = (flags & kNoCard) == 0;
  if (const int heap = (flags & kHeapBits) >> kHeapShift; heap != 0)
    config.HeapBytes = heap == 1 ? 400000 : heap == 2 ? 200000 : 100000;
  Machine machine(config);
  if ((flags & kKeyPress) != 0) machine.ScheduleKey(2 * kSecond, kSpaceBar);
  // Every end is a defined one (the show's, a failure report, the stop);
  // what the fuzzer looks for is a crash, a hang or a sanitizer's report.
  const RunResult result = machine.Run(Program{ZeroSystemGlobals, Main});
  // A failed run gets the hosts' line on what was wrong with which file.
  if (!result.Stopped && result.ExitCode != 0)
    (void)ExplainFailedRun(result.ExitCode, machine.Files(), config);
  return 0;
}
