// The 8253 interval timer, channel 0 (IRQ0). docs/hardware.md, "Timer and
// interrupts".
#pragma once

#include <cstdint>

#include "machine/io_device.h"
#include "machine/time.h"
#include "platform/timer_clock.h"

class Pit : public IoDevice {
 public:
  static constexpr uint16_t kChannel0Port = 0x40;
  static constexpr uint16_t kControlPort = 0x43;
  static constexpr uint32_t kZeroCount = 65536;  // a count of 0
  static constexpr int64_t kCountPicosecondsTimes105 = kTimerCountPicosecondsTimes105;
  static constexpr int64_t kCountPicosecondsDivisor = kTimerCountPicosecondsDivisor;
  static constexpr double kCountSeconds = kTimerCountSeconds;

  // Powers on with count 0 (18.2065 Hz), counting from `now`.
  explicit Pit(Time now);
  Pit(const Pit&) = delete;
  Pit& operator=(const Pit&) = delete;

  bool Claims(uint16_t port) const { return port >= kChannel0Port && port <= kControlPort; }
  uint8_t In(uint16_t port, Time now) override;
  void Out(uint16_t port, uint8_t value, Time now) override;

  // As after boot: count 0, restarted at `now`.
  void Reset(Time now);

  // The machine time of the next output pulse; kNever while the channel waits
  // for a count after a control word.
  Time NextDue() const { return next_due_; }
  // Moves past the pulse at NextDue(); the caller raises IRQ0.
  void ConsumeTick();
  uint32_t Divisor() const { return divisor_; }

 private:
  // Control word fields (port 43h).
  static constexpr uint8_t kChannelMask = 0xC0;
  static constexpr uint8_t kChannel0 = 0x00;
  static constexpr uint8_t kAccessMask = 0x30;
  static constexpr uint8_t kAccessLatch = 0x00;
  static constexpr uint8_t kAccessLow = 0x10;
  static constexpr uint8_t kAccessHigh = 0x20;
  static constexpr uint8_t kAccessLowHigh = 0x30;

  void WriteControl(uint8_t value, Time now);
  void WriteCount(uint8_t value, Time now);
  void LoadCount(uint32_t count, Time now);
  void Restart(uint32_t divisor, Time now);
  uint16_t CurrentCount(Time now) const;
  Time DueTime(uint64_t pulse) const;

  uint32_t divisor_ = kZeroCount;
  Time start_ = 0;       // when counting (re)started with divisor_
  uint64_t pulses_ = 0;  // pulses consumed since start_
  Time next_due_ = kNever;
  uint8_t access_ = kAccessLowHigh;
  bool high_byte_next_ = false;  // low-then-high: the low byte has been written
  uint8_t low_byte_ = 0;
  bool restart_on_count_ = false;  // a control word was written: the count restarts
  uint32_t pending_divisor_ = 0;   // a count without control word: taken at the next reload
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool read_high_next_ = false;
};
