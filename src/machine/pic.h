// The 8259 interrupt controller, as far as IRQ0 needs it: request and
// in-service bits, the mask, and the end-of-interrupt command.
// docs/hardware.md, "Timer and interrupts".
#pragma once

#include <cstdint>

#include "machine/io_device.h"

class Pic : public IoDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kMaskPort = 0x21;
  static constexpr uint8_t kIrq0 = 0x01;
  static constexpr uint8_t kNonSpecificEoi = 0x20;

  Pic() = default;
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;

  bool Claims(uint16_t port) const { return port == kCommandPort || port == kMaskPort; }
  uint8_t In(uint16_t port, Time now) override;
  void Out(uint16_t port, uint8_t value, Time now) override;

  void Reset();
  // A rising edge on IRQ0. The request register holds one request; a second
  // one before it is taken is lost.
  void RequestIrq0();
  // A request that neither the mask nor an unfinished handler holds back.
  // IRQ0 has the highest priority, so only its own in-service bit holds it
  // back.
  bool Irq0Ready() const { return (irr_ & kIrq0) && !(imr_ & kIrq0) && !(isr_ & kIrq0); }
  // The CPU takes the request: it moves from requested to in service.
  void AcknowledgeIrq0();

  uint8_t Requests() const { return irr_; }
  uint8_t InService() const { return isr_; }
  uint8_t Mask() const { return imr_; }
  uint64_t LostRequests() const { return lost_; }

 private:
  // OCW2 and OCW3 on port 20h (bits 4..3 tell them apart).
  static constexpr uint8_t kCommandKindMask = 0x18;
  static constexpr uint8_t kOcw2 = 0x00;
  static constexpr uint8_t kOcw3 = 0x08;
  static constexpr uint8_t kEoiCommandMask = 0xE0;
  static constexpr uint8_t kSpecificEoi = 0x60;
  static constexpr uint8_t kLevelMask = 0x07;
  static constexpr uint8_t kReadRegister = 0x02;  // OCW3: the next bit selects IRR or ISR
  static constexpr uint8_t kReadIsr = 0x01;

  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  bool read_isr_ = false;
  uint64_t lost_ = 0;
};
