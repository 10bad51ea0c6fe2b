// From a tempo to the timer divisor that gives its tick rate: the tick handler
// programs it, and the song tool times a song with it.
#pragma once

#include <cstdint>

constexpr uint32_t kTempoDividend = 2982950;
constexpr uint8_t kSlowestTempo = 46;  // the smallest tempo whose divisor fits 16 bits
constexpr uint16_t kSlowestDivisor = 65535;

// Tempos 0 to 45 have no 16-bit divisor: they run at the timer's slowest rate.
constexpr uint16_t TimerDivisorFor(uint8_t tempo) {
  return tempo < kSlowestTempo ? kSlowestDivisor : static_cast<uint16_t>(kTempoDividend / tempo);
}
