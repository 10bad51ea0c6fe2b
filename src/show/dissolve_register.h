// The dissolve's 16-bit shift register, one step and sixteen at a time.
#pragma once

#include <cstdint>

inline constexpr uint16_t kDissolveFeedback = 0x2D;

constexpr uint16_t StepDissolveRegister(uint16_t state) {
  const bool top = (state & 0x8000) != 0;
  state = static_cast<uint16_t>(state << 1);
  return top ? static_cast<uint16_t>(state ^ kDissolveFeedback) : state;
}

// Every step is linear over bits, so sixteen steps are one linear map: the
// result is the map of the high byte XOR the map of the low byte. Two tables
// of 256 words (1 KiB) take a pixel's sixteen serial steps in two look-ups.
// Worked out by the compiler, so the program holds them as plain constant
// data: no start-up step and no run-time initialisation, on DOS as elsewhere.
struct DissolveTables {
  uint16_t high[256];
  uint16_t low[256];
};

constexpr uint16_t StepDissolveRegister16Serially(uint16_t state) {
  for (int shift = 0; shift < 16; ++shift) state = StepDissolveRegister(state);
  return state;
}

constexpr DissolveTables MakeDissolveTables() {
  DissolveTables tables{};
  for (uint16_t byte = 0; byte < 256; ++byte) {
    tables.high[byte] = StepDissolveRegister16Serially(static_cast<uint16_t>(byte << 8));
    tables.low[byte] = StepDissolveRegister16Serially(byte);
  }
  return tables;
}

inline constexpr DissolveTables kDissolveTables = MakeDissolveTables();

constexpr uint16_t StepDissolveRegister16(uint16_t state) {
  return static_cast<uint16_t>(kDissolveTables.high[state >> 8] ^
                               kDissolveTables.low[state & 0xFF]);
}
