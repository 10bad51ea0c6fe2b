/*
 * Turns register numbers into port accesses relative to CardBase, which must be set first. Each
 * access writes the register number to the select port and then moves the value through a data
 * port, so the two steps must stay together and in that order.
 */
#include "card/registers.h"

#include "card/card.h"
#include "platform/platform.h"

namespace {

uint16_t CardPort(uint16_t offset) { return static_cast<uint16_t>(CardBase + offset); }

}  // namespace

void SelectVoice(uint8_t voice) { PortWrite8(CardPort(kVoiceSelectPort), voice); }

void WriteRegister8(uint8_t reg, uint8_t value) {
  PortWrite8(CardPort(kRegisterSelectPort), reg);
  PortWrite8(CardPort(kData8Port), value);
}

void WriteRegister16(uint8_t reg, uint16_t value) {
  PortWrite8(CardPort(kRegisterSelectPort), reg);
  PortWrite16(CardPort(kData16Port), value);
}

uint8_t ReadRegister8(uint8_t reg) {
  PortWrite8(CardPort(kRegisterSelectPort), static_cast<uint8_t>(reg | kReadRegister));
  return PortRead8(CardPort(kData8Port));
}
