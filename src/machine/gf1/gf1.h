// The GF1 wavetable sound card as a device on the I/O bus.
// Behaviour follows docs/hardware.md, "The GF1 sound card".
#pragma once

#include <cstdint>
#include <memory>

#include "machine/host_hooks.h"
#include "machine/io_device.h"
#include "machine/time.h"
#include "platform/platform.h"

class Gf1 final : public IoDevice {
 public:
  // base: 210h..280h; memory_kib: 256, 512, 768 or 1024. hooks may be null.
  Gf1(uint16_t base, uint32_t memory_kib, HostHooks* hooks);
  ~Gf1() override;
  Gf1(const Gf1&) = delete;
  Gf1& operator=(const Gf1&) = delete;

  // True for the ports the card answers: base+0h..Fh and base+100h..10Fh.
  bool Claims(uint16_t port) const;

  // The accesses of a polling loop, the voice select and the register read,
  // are taken here, inline, where the bus calls the card; the rest out of line.
  uint8_t In(uint16_t port, Time now) override {
    if (port == data_high_port_) [[likely]]
      return static_cast<uint8_t>(*read_latch_ >> 8);
    return InOther(port, now);
  }
  void Out(uint16_t port, uint8_t value, Time now) override {
    if (port == voice_select_port_) [[likely]] {
      *voice_select_ = value & kVoiceSelectMask;
      return;
    }
    OutOther(port, value, now);
  }
  void Out16(uint16_t port, uint16_t value, Time now) override;

  // For a poll that selects a voice and reads one of its registers through
  // the high data port, just made: the earliest time at which it may answer
  // otherwise; `now` where the card cannot foresee it.
  Time PollAnswerChangesAt(const PortPoll& poll, Time now);
  // Card memory written as PortWriteIndexedBytes writes it, its accesses
  // `access` apart from `start` on, in one call; false, with nothing done,
  // for ports that are not the card's memory address and data.
  bool WriteIndexedBytes(const IndexedMemoryPorts& ports, uint32_t address, MemoryBlock block,
                         uint32_t offset, uint32_t count, uint8_t add, Time start, Time access);

  // Renders every frame up to `now` and hands it to the host. Port accesses
  // render too, but may hold their frames back until the next CatchUp.
  void CatchUp(Time now);
  double FramesPerSecond() const;   // 617,400 / active voices
  uint64_t FramesRendered() const;  // since power-on
  // Frames the card has completed by machine time `t`, on its frame clock as
  // it runs now (exact for a `t` after the last change of the voice count).
  uint64_t FramesDueAt(Time t) const;

  // Inspection for tests and tools; none of these advance the card.
  uint8_t MemoryByte(uint32_t address) const;
  uint16_t VoiceVolume(int voice) const;    // register 09h as stored
  uint8_t VoiceControl(int voice) const;    // register 00h as read
  uint8_t RampControl(int voice) const;     // register 0Dh as read
  uint32_t VoicePosition(int voice) const;  // 20.9 fixed point
  int ActiveVoices() const;

 private:
  static constexpr uint8_t kVoiceSelectMask = 0x1F;
  uint8_t InOther(uint16_t port, Time now);
  void OutOther(uint16_t port, uint8_t value, Time now);

  struct State;
  uint16_t base_;  // also here, so an access finds its register while the state loads
  std::unique_ptr<State> state_;
  // Where the inline accesses go: the state's own fields.
  uint16_t voice_select_port_;
  uint16_t data_high_port_;
  uint8_t* voice_select_;
  const uint16_t* read_latch_;
};
