// Helpers for the card driver's tests: a run on a fresh machine whose port
// accesses are kept, and the expected accesses spelt as trace lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "card/card.h"
#include "fixtures/machine_harness.h"
#include "machine/machine_core.h"

namespace card_test {

using Lines = std::vector<std::string>;

inline std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Trace lines for a card at `base`.
struct Expect {
  uint16_t base = 0x240;

  Lines Out(uint16_t offset, uint32_t value) const {
    return {"out " + Hex(base + offset) + " " + Hex(value)};
  }
  Lines Voice(uint8_t voice) const { return Out(0x102, voice); }
  Lines Reg8(uint8_t reg, uint8_t value) const { return Out(0x103, reg) + Out(0x105, value); }
  Lines Reg16(uint8_t reg, uint16_t value) const {
    return Out(0x103, reg) + Lines{"out16 " + Hex(base + 0x104u) + " " + Hex(value)};
  }
  Lines Read8(uint8_t reg, uint8_t value) const {
    return Out(0x103, reg | 0x80) + Lines{"in " + Hex(base + 0x105u) + " " + Hex(value)};
  }
  static Lines Settle() { return Lines(7, "in 300 ff"); }
  Lines Address(uint32_t address) const {
    return Reg16(0x43, static_cast<uint16_t>(address)) +
           Reg8(0x44, static_cast<uint8_t>(address >> 16));
  }
};

// Runs `setup`, then `operation`, as the program on a fresh machine, and
// returns the port accesses of `operation` alone.
inline Lines TraceOf(const std::function<void()>& setup, const std::function<void()>& operation,
                     MachineConfig config = {}) {
  RecordingHooks hooks;
  size_t mark = 0;
  RunCode(
      config,
      [&] {
        setup();
        mark = hooks.Accesses.size();
        operation();
      },
      &hooks);
  Lines lines = hooks.TraceLines();
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(mark));
  return lines;
}

// The card of the machine now running.
inline Gf1& RunningCard() { return *CurrentMachineCore().Card(); }

// A card found at the default base and reset, as start-up leaves it.
inline void ReadyCard() {
  CardBase = 0x240;
  ResetCard();
}

}  // namespace card_test
