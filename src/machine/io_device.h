// A device on the I/O bus. The bus hands every access on with the machine time
// at which it happens; a device catches up to that time before it changes.
#pragma once

#include <cstdint>

#include "machine/time.h"

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t In(uint16_t port, Time now) = 0;
  virtual void Out(uint16_t port, uint8_t value, Time now) = 0;
  // A 16-bit write; by default the low byte to port, the high byte to port + 1.
  virtual void Out16(uint16_t port, uint16_t value, Time now) {
    Out(port, static_cast<uint8_t>(value), now);
    Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8), now);
  }
};
