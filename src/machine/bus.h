// The I/O bus: hands each port access to the device that answers it and
// reports every access to the host's trace. A port no device answers reads
// FFh and ignores writes.
#pragma once

#include <array>
#include <cstdint>

#include "machine/gf1/gf1.h"
#include "machine/host_hooks.h"
#include "machine/io_device.h"
#include "machine/time.h"

class Pic;
class Pit;
class Vga;

class Bus {
 public:
  static constexpr uint8_t kOpenBus = 0xFF;

  Bus(Pic& pic, Pit& pit, Vga& vga, Gf1* card, HostHooks& hooks);
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // The common access, to a low port without a trace, goes straight to its
  // device; the rest takes the general way, kept out of line. The card,
  // which most accesses are for, is called directly. Inline, as every port
  // access of the system passes here.
  uint8_t In(uint16_t port, Time now) {
    if (trace_ || port >= kTablePorts) return InAnyPort(port, now);
    IoDevice* device = devices_[port];
    if (device == card_ && device != nullptr) return card_->In(port, now);
    return device != nullptr ? device->In(port, now) : kOpenBus;
  }
  void Out(uint16_t port, uint8_t value, Time now) {
    if (trace_ || port >= kTablePorts) return OutAnyPort(port, value, now);
    IoDevice* device = devices_[port];
    if (device == card_ && device != nullptr) return card_->Out(port, value, now);
    if (device != nullptr) device->Out(port, value, now);
  }
  void Out16(uint16_t port, uint16_t value, Time now);
  // True when every access is reported to the host, one by one.
  bool Traces() const { return trace_; }

 private:
  IoDevice* DeviceAt(uint16_t port) const {
    return port < kTablePorts ? devices_[port] : Claimant(port);
  }
  IoDevice* Claimant(uint16_t port) const;
  void Report(Time now, PortAccessKind kind, uint16_t port, uint16_t value) {
    if (trace_) Trace(now, kind, port, value);
  }
  void Trace(Time now, PortAccessKind kind, uint16_t port, uint16_t value);
  __attribute__((noinline)) uint8_t InAnyPort(uint16_t port, Time now);
  __attribute__((noinline)) void OutAnyPort(uint16_t port, uint8_t value, Time now);

  Pic& pic_;
  Pit& pit_;
  Vga& vga_;
  Gf1* card_;
  HostHooks& hooks_;
  bool trace_;
  // Who answers each of the low ports, where every device lives, worked out
  // once: the devices never move.
  static constexpr uint32_t kTablePorts = 0x400;
  std::array<IoDevice*, kTablePorts> devices_{};
};
