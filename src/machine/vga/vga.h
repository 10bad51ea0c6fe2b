// The VGA: modes 03h and 13h, the 64 KiB frame buffer, the DAC, the retrace
// status bit and the 70 Hz frame clock. Behaviour follows HARDWARE.md,
// "The VGA".
#pragma once

#include <cstdint>
#include <memory>

#include "machine/host_hooks.h"
#include "machine/io_device.h"
#include "machine/time.h"

class Vga : public IoDevice {
 public:
  explicit Vga(HostHooks* hooks);  // powers on in mode 03h, screen blank
  ~Vga() override;
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // True for the ports the VGA answers (3C0h..3DFh).
  bool Claims(uint16_t port) const;
  uint8_t In(uint16_t port, Time now) override;
  void Out(uint16_t port, uint8_t value, Time now) override;

  // int 10h, AH 00h: as the BIOS leaves screen and DAC.
  void SetMode(uint8_t mode, Time now);
  uint8_t Mode() const;
  void WriteFrameBuffer(uint16_t offset, uint8_t value, Time now);
  void FillFrameBuffer(uint32_t offset, uint32_t count, uint8_t value, Time now);

  // Text memory, 80x25 cells of character (low byte) and attribute (high
  // byte). The BIOS teletype writes here through PutCell.
  void PutCell(int row, int column, uint8_t character, uint8_t attribute, Time now);
  uint16_t Cell(int row, int column) const;
  void ScrollUp(Time now);  // one line, the new bottom line blank in 07h

  // Hands the host a frame for every vertical retrace up to `now`.
  void CatchUp(Time now);
  bool InRetrace(Time now) const;
  Time NextRetraceStart(Time now) const;

  // Inspection for tests.
  uint8_t FrameBufferByte(uint16_t offset) const;
  void DacEntry(uint8_t index, uint8_t rgb[3]) const;  // 6-bit values

 private:
  struct State;
  std::unique_ptr<State> state_;
};
