#include "driver/console.h"

#include "driver/driver.h"
#include "machine/platform.h"

namespace {

constexpr uint8_t kLineEnd[2] = {'\r', '\n'};

void WriteOrFail(const uint8_t* bytes, uint16_t count) {
  if (count == 0) return;
  uint16_t error = ConsoleWrite(bytes, count);
  if (error != 0) RuntimeFailureReport(error, kLocationConsoleWrite);
}

}  // namespace

void WriteLine(const uint8_t* bytes, uint16_t count) {
  WriteOrFail(bytes, count);
  WriteOrFail(kLineEnd, sizeof kLineEnd);
}

void WriteText(std::string_view line) {
  WriteLine(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size()));
}
