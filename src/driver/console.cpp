/*
 * Writes text and its line end as two separate console writes, passing an error from either to
 * RuntimeFailureReport with the caller's location.
 */
#include "driver/console.h"

#include "driver/failure.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kLineEnd[2] = {'\r', '\n'};

void WriteOrFail(const uint8_t* bytes, uint16_t count, uint16_t location) {
  // An empty text makes no console call, so a blank line sends just CR LF.
  if (count == 0) return;
  uint16_t error = ConsoleWrite(bytes, count);
  if (error != 0) RuntimeFailureReport(error, location);
}

}  // namespace

void WriteLine(const uint8_t* bytes, uint16_t count, uint16_t location) {
  WriteOrFail(bytes, count, location);
  WriteOrFail(kLineEnd, sizeof kLineEnd, location);
}

void WriteText(std::string_view line, uint16_t location) {
  WriteLine(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size()),
            location);
}
