#include "machine/gf1/gf1_memory.h"

#include <algorithm>

namespace gf1 {

CardMemory::CardMemory(uint32_t kib)
    : bytes_(kAddressSpace, kOpenBus), fitted_(std::clamp<uint32_t>(kib / 256, 1, 4) * kBankBytes) {
  std::fill(bytes_.begin(), bytes_.begin() + fitted_, 0);
}

void CardMemory::Write(uint32_t address, uint8_t value) {
  address &= kAddressMask;
  if (address < fitted_) bytes_[address] = value;
}

}  // namespace gf1
