/*
 * Keeps a 6-bit colour table beside a 32-bit copy ready for display, and refreshes the copy
 * through Store wherever the table changes. Writing and reading have separate indices and
 * component counters, so neither sequence disturbs the other; they share only the state byte, set
 * by whichever index was set last.
 */
#include "machine/vga/dac.h"

Dac::Dac() {
  for (int index = 0; index < kEntries; ++index) Store(static_cast<uint8_t>(index));
}

void Dac::SetWriteIndex(uint8_t index) {
  write_index_ = index;
  write_component_ = 0;
  state_ = kStateWriting;
}

bool Dac::WriteData(uint8_t value) {
  // Components wait here until the third arrives, so a half-written entry never shows.
  pending_[write_component_] = value & kComponentMask;
  if (++write_component_ < 3) return false;
  write_component_ = 0;
  const uint8_t index = write_index_++;  // wraps from 255 to 0
  uint8_t* entry = &rgb_[index * 3];
  const bool changed =
      entry[0] != pending_[0] || entry[1] != pending_[1] || entry[2] != pending_[2];
  for (int channel = 0; channel < 3; ++channel) entry[channel] = pending_[channel];
  Store(index);
  return changed;
}

void Dac::SetReadIndex(uint8_t index) {
  read_index_ = index;
  read_component_ = 0;
  state_ = kStateReading;
}

uint8_t Dac::ReadData() {
  const uint8_t value = rgb_[read_index_ * 3 + read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return value;
}

void Dac::Load(const std::array<uint8_t, kEntries * 3>& rgb) {
  for (int i = 0; i < kEntries * 3; ++i) rgb_[i] = rgb[i] & kComponentMask;
  for (int index = 0; index < kEntries; ++index) Store(static_cast<uint8_t>(index));
  write_component_ = 0;
  read_component_ = 0;
}

void Dac::Store(uint8_t index) {
  const uint8_t* entry = &rgb_[index * 3];
  // Red 42, green 21, blue 0 widen to 170, 85, 0: 00AA5500h.
  colours_[index] = static_cast<uint32_t>(Widen(entry[0])) << 16 |
                    static_cast<uint32_t>(Widen(entry[1])) << 8 | Widen(entry[2]);
}
