#include "machine/pit.h"

Pit::Pit(Time now) { Reset(now); }

void Pit::Reset(Time now) {
  access_ = kAccessLowHigh;
  high_byte_next_ = false;
  restart_on_count_ = false;
  pending_divisor_ = 0;
  latched_ = false;
  read_high_next_ = false;
  Restart(kZeroCount, now);
}

// Due times come from the start and the pulse number alone, so they never drift.
Time Pit::DueTime(uint64_t pulse) const {
  const __int128 counts = static_cast<__int128>(pulse) * divisor_;
  return start_ + static_cast<Time>(counts * kCountPicosecondsTimes105 / kCountPicosecondsDivisor);
}

void Pit::Restart(uint32_t divisor, Time now) {
  divisor_ = divisor;
  start_ = now;
  pulses_ = 0;
  next_due_ = DueTime(1);
}

void Pit::ConsumeTick() {
  ++pulses_;
  if (pending_divisor_ != 0) {
    Restart(pending_divisor_, next_due_);
    pending_divisor_ = 0;
    return;
  }
  next_due_ = DueTime(pulses_ + 1);
}

void Pit::Out(uint16_t port, uint8_t value, Time now) {
  if (port == kControlPort) {
    WriteControl(value, now);
  } else if (port == kChannel0Port) {
    WriteCount(value, now);
  }
  // Channels 1 and 2 (refresh, speaker) are not modelled; writes to them are ignored.
}

void Pit::WriteControl(uint8_t value, Time now) {
  if ((value & kChannelMask) != kChannel0) return;
  if ((value & kAccessMask) == kAccessLatch) {
    latch_ = CurrentCount(now);
    latched_ = true;
    read_high_next_ = false;
    return;
  }
  // Mode and BCD bits are not kept: every mode interrupts once per period,
  // and the system counts in binary.
  access_ = value & kAccessMask;
  high_byte_next_ = false;
  read_high_next_ = false;
  restart_on_count_ = true;
  // The counter stops until its new count is written.
  next_due_ = kNever;
}

void Pit::WriteCount(uint8_t value, Time now) {
  switch (access_) {
    case kAccessLow:
      LoadCount(value, now);
      break;
    case kAccessHigh:
      LoadCount(static_cast<uint32_t>(value) << 8, now);
      break;
    default:
      if (!high_byte_next_) {
        low_byte_ = value;
        high_byte_next_ = true;
      } else {
        high_byte_next_ = false;
        LoadCount(static_cast<uint32_t>(value) << 8 | low_byte_, now);
      }
      break;
  }
}

void Pit::LoadCount(uint32_t count, Time now) {
  const uint32_t divisor = count == 0 ? kZeroCount : count;
  if (restart_on_count_) {
    restart_on_count_ = false;
    Restart(divisor, now);
  } else {
    // A new count without a control word takes effect at the next reload,
    // as the chip does in its periodic modes.
    pending_divisor_ = divisor;
  }
}

uint16_t Pit::CurrentCount(Time now) const {
  if (next_due_ == kNever || now < start_) return static_cast<uint16_t>(divisor_);
  const __int128 elapsed =
      static_cast<__int128>(now - start_) * kCountPicosecondsDivisor / kCountPicosecondsTimes105;
  return static_cast<uint16_t>(divisor_ - static_cast<uint32_t>(elapsed % divisor_));
}

uint8_t Pit::In(uint16_t port, Time now) {
  if (port != kChannel0Port) return 0xFF;
  const uint16_t count = latched_ ? latch_ : CurrentCount(now);
  const uint8_t low = static_cast<uint8_t>(count);
  const uint8_t high = static_cast<uint8_t>(count >> 8);
  bool last_byte = true;
  uint8_t value = low;
  if (access_ == kAccessHigh) {
    value = high;
  } else if (access_ == kAccessLowHigh) {
    value = read_high_next_ ? high : low;
    last_byte = read_high_next_;
    read_high_next_ = !read_high_next_;
  }
  if (last_byte) latched_ = false;
  return value;
}
