// Byte access to the card's sample memory; the address is set again for
// every byte, as the card has no auto-increment.
#include "card/card.h"
#include "card/registers.h"
#include "platform/platform.h"

namespace {

void SetMemoryAddress(uint32_t address) {
  // The cast keeps bits 0-15 and the next write carries bits 16-23: address 0x12345 goes out as
  // 0x2345, then 0x01.
  WriteRegister16(kMemoryAddressLowRegister, static_cast<uint16_t>(address));
  WriteRegister8(kMemoryAddressHighRegister, static_cast<uint8_t>(address >> 16));
}

}  // namespace

uint8_t CardPeek(uint32_t address) {
  SetMemoryAddress(address);
  return PortRead8(static_cast<uint16_t>(CardBase + kCardMemoryPort));
}

void CardPoke(uint32_t address, uint8_t value) {
  // The address has to be set before the data port is written, or the byte lands wherever the
  // previous access pointed.
  SetMemoryAddress(address);
  PortWrite8(static_cast<uint16_t>(CardBase + kCardMemoryPort), value);
}

// Copies count bytes from the block to consecutive card addresses, adding add to each modulo 256:
// 0xF0 with add 0x20 is stored as 0x10.
void CardPokeBlock(uint32_t address, MemoryBlock block, uint32_t offset, uint32_t count,
                   uint8_t add) {
  const IndexedMemoryPorts ports{static_cast<uint16_t>(CardBase + kRegisterSelectPort),
                                 kMemoryAddressLowRegister,
                                 static_cast<uint16_t>(CardBase + kData16Port),
                                 kMemoryAddressHighRegister,
                                 static_cast<uint16_t>(CardBase + kData8Port),
                                 static_cast<uint16_t>(CardBase + kCardMemoryPort)};
  PortWriteIndexedBytes(&ports, address, block, offset, count, add);
}
