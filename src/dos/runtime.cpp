// What g++ expects of a C run-time that this target does not have: block
// moves for struct copies and = {}, and the ends of paths that cannot happen
// in the system (no exceptions, no dynamic allocation).
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace {
constexpr uint8_t kAbnormalEnd = 255;
}

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  while (count-- > 0) *to++ = *from++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  if (to < from) return memcpy(destination, source, count);
  while (count-- > 0) to[count] = from[count];
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  while (count-- > 0) *to++ = static_cast<uint8_t>(value);
  return destination;
}

int memcmp(const void* left, const void* right, size_t count) {
  const auto* a = static_cast<const uint8_t*>(left);
  const auto* b = static_cast<const uint8_t*>(right);
  for (; count > 0; --count, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  return 0;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

[[noreturn]] void abort() { ProcessExit(kAbnormalEnd); }

[[noreturn]] void __cxa_pure_virtual() { ProcessExit(kAbnormalEnd); }

}  // extern "C"
