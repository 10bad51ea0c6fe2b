/*
 * Finds the device behind a port and carries the access to it. The constructor works out the owner
 * of each port below 400h once and keeps it in devices_; for higher ports the devices are asked
 * again on every access. Byte accesses come here from the header's inline paths when tracing is on
 * or the port is high.
 */
#include "machine/bus.h"

#include "machine/gf1/gf1.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/vga/vga.h"

Bus::Bus(Pic& pic, Pit& pit, Vga& vga, Gf1* card, HostHooks& hooks)
    : pic_(pic),
      pit_(pit),
      vga_(vga),
      card_(card),
      hooks_(hooks),
      trace_(hooks.WantsTrace()),
      devices_{} {
  for (uint32_t port = 0; port < devices_.size(); ++port)
    devices_[port] = Claimant(static_cast<uint16_t>(port));
}

// The first to claim a port gets it, so the order decides if two claim the same one.
IoDevice* Bus::Claimant(uint16_t port) const {
  if (pic_.Claims(port)) return &pic_;
  if (pit_.Claims(port)) return &pit_;
  if (vga_.Claims(port)) return &vga_;
  if (card_ != nullptr && card_->Claims(port)) return card_;
  return nullptr;
}

void Bus::Trace(Time now, PortAccessKind kind, uint16_t port, uint16_t value) {
  hooks_.Trace(PortAccess{now, kind, port, value});
}

uint8_t Bus::InAnyPort(uint16_t port, Time now) {
  IoDevice* device = DeviceAt(port);
  const uint8_t value = device != nullptr ? device->In(port, now) : kOpenBus;
  // Reported after the device has answered, since the trace carries the value read; writes are
  // reported before they reach the device.
  Report(now, PortAccessKind::kIn, port, value);
  return value;
}

void Bus::OutAnyPort(uint16_t port, uint8_t value, Time now) {
  Report(now, PortAccessKind::kOut, port, value);
  if (IoDevice* device = DeviceAt(port)) device->Out(port, value, now);
}

void Bus::Out16(uint16_t port, uint16_t value, Time now) {
  Report(now, PortAccessKind::kOut16, port, value);
  const auto high_port = static_cast<uint16_t>(port + 1);
  IoDevice* device = DeviceAt(port);
  if (device != nullptr && device == DeviceAt(high_port)) {
    device->Out16(port, value, now);
    return;
  }
  // The two halves go to different devices (or to none): as two byte cycles.
  if (device != nullptr) device->Out(port, static_cast<uint8_t>(value), now);
  // The high byte goes second: 1234h written to port 300h puts 34h there, then 12h at 301h.
  if (IoDevice* high = DeviceAt(high_port))
    high->Out(high_port, static_cast<uint8_t>(value >> 8), now);
}
