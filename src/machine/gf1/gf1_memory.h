// The card's sample memory: up to four 256 KiB banks on a 20-bit address bus.
// A bank that is not fitted reads as open bus and ignores writes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace gf1 {

constexpr uint32_t kAddressSpace = 1u << 20;  // addresses wrap at 1 MiB
constexpr uint32_t kAddressMask = kAddressSpace - 1;
constexpr uint32_t kBankBytes = 256 * 1024;
constexpr uint8_t kOpenBus = 0xFF;

struct FreeMemory {
  void operator()(uint8_t* memory) const { std::free(memory); }
};

class CardMemory {
 public:
  // Sizes that are not whole banks round down; at least one bank is fitted.
  explicit CardMemory(uint32_t kib);
  ~CardMemory();
  CardMemory(const CardMemory&) = delete;
  CardMemory& operator=(const CardMemory&) = delete;

  // The address space is followed by a copy of its first bytes, so that the
  // mixer reads the byte after the last address, and a few bytes at once,
  // without a wrap.
  static constexpr uint32_t kMirrorBytes = 16;

  uint8_t Read(uint32_t address) const { return bytes_.get()[address & kAddressMask]; }
  void Write(uint32_t address, uint8_t value);
  // The whole 1 MiB address space, unfitted banks reading kOpenBus, and the
  // mirror behind it.
  const uint8_t* Bytes() const { return bytes_.get(); }
  uint32_t FittedBytes() const { return fitted_; }

 private:
  // Taken zeroed from the host (calloc maps fresh zero pages without writing
  // them); only banks not fitted are filled.
  std::unique_ptr<uint8_t, FreeMemory> bytes_;
  uint32_t fitted_;
};

}  // namespace gf1
