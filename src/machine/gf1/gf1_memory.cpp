#include "machine/gf1/gf1_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gf1 {

namespace {

// The memory of the last card taken down on this thread, kept for the next
// card of the same size: a host that builds many machines in turn (a fuzzer
// builds thousands a second) then neither maps a fresh megabyte nor fills its
// unfitted banks again. Per thread, so cards on two threads never share it.
struct SpareMemory {
  std::unique_ptr<uint8_t, FreeMemory> bytes;
  uint32_t fitted = 0;
};
thread_local SpareMemory spare;

}  // namespace

CardMemory::CardMemory(uint32_t kib) : fitted_(std::clamp<uint32_t>(kib / 256, 1, 4) * kBankBytes) {
  if (spare.bytes && spare.fitted == fitted_) {
    bytes_ = std::move(spare.bytes);
    std::memset(bytes_.get(), 0, fitted_);
    std::memset(bytes_.get() + kAddressSpace, 0, kMirrorBytes);
    return;
  }
  bytes_.reset(static_cast<uint8_t*>(std::calloc(kAddressSpace + kMirrorBytes, 1)));
  if (!bytes_) throw std::bad_alloc();
  std::memset(bytes_.get() + fitted_, kOpenBus, kAddressSpace - fitted_);
}

CardMemory::~CardMemory() {
  spare.bytes = std::move(bytes_);
  spare.fitted = fitted_;
}

void CardMemory::Write(uint32_t address, uint8_t value) {
  address &= kAddressMask;
  if (address >= fitted_) return;
  bytes_.get()[address] = value;
  if (address < kMirrorBytes) bytes_.get()[kAddressSpace + address] = value;
}

}  // namespace gf1
