// The VGA's colour look-up table: 256 entries of 6-bit red, green, blue,
// loaded and read through ports 3C7h, 3C8h and 3C9h. docs/hardware.md, "The
// VGA".
#pragma once

#include <array>
#include <cstdint>

class Dac {
 public:
  static constexpr int kEntries = 256;
  static constexpr uint8_t kComponentMask = 0x3F;  // six bits count, the rest is ignored
  static constexpr uint8_t kStateWriting = 0x00;   // 3C7h read after a write-index set
  static constexpr uint8_t kStateReading = 0x03;   // after a read-index set

  Dac();

  void SetWriteIndex(uint8_t index);                   // 3C8h write
  uint8_t WriteIndex() const { return write_index_; }  // 3C8h read
  // 3C9h write. Returns true when the byte completed an entry that changed.
  bool WriteData(uint8_t value);
  void SetReadIndex(uint8_t index);         // 3C7h write
  uint8_t ReadData();                       // 3C9h read
  uint8_t State() const { return state_; }  // 3C7h read

  // Loads all entries at once, as the BIOS does on a mode set (6-bit values).
  void Load(const std::array<uint8_t, kEntries * 3>& rgb);
  uint8_t Component(uint8_t index, int channel) const { return rgb_[index * 3 + channel]; }
  // The entry as the display shows it: 0x00RRGGBB, each 6-bit value widened.
  uint32_t Colour(uint8_t index) const { return colours_[index]; }

  static uint8_t Widen(uint8_t six_bit) { return static_cast<uint8_t>((six_bit * 255 + 31) / 63); }

 private:
  void Store(uint8_t index);

  std::array<uint8_t, kEntries * 3> rgb_{};
  std::array<uint32_t, kEntries> colours_{};
  std::array<uint8_t, 3> pending_{};
  uint8_t write_index_ = 0;
  uint8_t write_component_ = 0;
  uint8_t read_index_ = 0;
  uint8_t read_component_ = 0;
  uint8_t state_ = kStateWriting;
};
