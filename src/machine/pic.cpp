#include "machine/pic.h"

void Pic::Reset() {
  irr_ = 0;
  isr_ = 0;
  imr_ = 0;
  read_isr_ = false;
}

void Pic::RequestIrq0() {
  if (irr_ & kIrq0) {
    ++lost_;
    return;
  }
  irr_ |= kIrq0;
}

void Pic::AcknowledgeIrq0() {
  irr_ &= static_cast<uint8_t>(~kIrq0);
  isr_ |= kIrq0;
}

uint8_t Pic::In(uint16_t port, Time) {
  if (port == kMaskPort) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic::Out(uint16_t port, uint8_t value, Time) {
  if (port == kMaskPort) {
    imr_ = value;
    return;
  }
  const uint8_t kind = value & kCommandKindMask;
  if (kind == kOcw3) {
    if (value & kReadRegister) read_isr_ = (value & kReadIsr) != 0;
    return;
  }
  // Initialisation words (ICW1, bit 4) are not modelled: the BIOS's set-up stays.
  if (kind != kOcw2) return;
  const uint8_t command = value & kEoiCommandMask;
  if (command == kNonSpecificEoi) {
    // Clears the highest-priority bit in service; with nothing in service it is ignored.
    isr_ &= static_cast<uint8_t>(isr_ - 1);
  } else if (command == kSpecificEoi) {
    isr_ &= static_cast<uint8_t>(~(1u << (value & kLevelMask)));
  }
}
