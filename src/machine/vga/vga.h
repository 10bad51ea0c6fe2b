// The VGA: modes 03h and 13h, the 64 KiB frame buffer, the DAC, the retrace
// status bit and the 70 Hz frame clock. Behaviour follows docs/hardware.md,
// "The VGA".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "machine/host_hooks.h"
#include "machine/io_device.h"
#include "machine/time.h"

class Vga : public IoDevice {
 public:
  // Ports (docs/hardware.md, "The VGA").
  static constexpr uint16_t kPortPixelMask = 0x3C6;
  static constexpr uint16_t kPortDacReadIndex = 0x3C7;  // read: the DAC's state
  static constexpr uint16_t kPortDacWriteIndex = 0x3C8;
  static constexpr uint16_t kPortDacData = 0x3C9;
  static constexpr uint16_t kPortInputStatus = 0x3DA;
  static constexpr uint8_t kStatusDisplayDisabled = 0x01;
  static constexpr uint8_t kStatusVerticalRetrace = 0x08;
  static constexpr uint8_t kModeText = 0x03;
  static constexpr uint8_t kModeGraphics = 0x13;

  explicit Vga(HostHooks* hooks);  // powers on in mode 03h, screen blank
  // The same with another text font file (PSF1, 8x16, gzip or plain).
  Vga(HostHooks* hooks, std::filesystem::path font_path);
  ~Vga() override;
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // True for the ports the VGA answers (3C0h..3DFh).
  bool Claims(uint16_t port) const;
  uint8_t In(uint16_t port, Time now) override;
  void Out(uint16_t port, uint8_t value, Time now) override;

  // int 10h, AH 00h: as the BIOS leaves screen and DAC. Modes other than 03h
  // and 13h are ignored.
  void SetMode(uint8_t mode, Time now);
  uint8_t Mode() const;
  void WriteFrameBuffer(uint16_t offset, uint8_t value, Time now);
  // The part past offset 65,535 is dropped.
  void FillFrameBuffer(uint32_t offset, uint32_t count, uint8_t value, Time now);

  // Text memory, 80x25 cells of character (low byte) and attribute (high
  // byte). The BIOS teletype writes here through PutCell.
  void PutCell(int row, int column, uint8_t character, uint8_t attribute, Time now);
  uint16_t Cell(int row, int column) const;
  void ScrollUp(Time now);  // one line, the new bottom line blank in 07h

  // Whether the frame buffer is kept: not for a host that asked for no
  // frames, for which a write changes nothing anybody sees.
  bool KeepsPicture() const { return keeps_picture_; }

  // Hands the host a frame for every vertical retrace up to `now`.
  void CatchUp(Time now);
  bool InRetrace(Time now) const;
  // The first retrace start strictly after `now`.
  Time NextRetraceStart(Time now) const;

  // Inspection for tests.
  uint8_t FrameBufferByte(uint16_t offset) const;
  void DacEntry(uint8_t index, uint8_t rgb[3]) const;  // 6-bit values

 private:
  struct State;
  __attribute__((noinline)) void HandOverFramesUpTo(Time now);
  void HandOverFrame();
  void Render(uint32_t* pixels);
  void MarkTextDirty();
  std::unique_ptr<State> state_;
  bool keeps_picture_;  // as the state's, where the platform's writes see it
};
