// The card's ports and its register file: select, latch, write
// (docs/hardware.md, "The GF1 sound card": register access, reset, mix control,
// card memory).
#include <algorithm>

#include "machine/gf1/gf1_device.h"

using namespace gf1;

namespace {

bool IsVoiceRegister(uint8_t reg) { return reg <= kLastVoiceReg; }

bool IsSixteenBit(uint8_t reg) { return Voice::IsSixteenBit(reg) || reg == kMemoryAddressLowReg; }

}  // namespace

void Gf1::State::SelectRegister(uint8_t value, Time now) {
  register_select = value;
  if (value & kReadRegister) {
    const uint8_t reg = value & kRegisterNumberMask;
    if (IsVoiceRegister(reg)) {
      // In reset the voice registers do not answer; the latch keeps its value.
      if (!Running()) return;
      // The latch takes the voice as it is now.
      if (reg == kRampControlReg) {
        CatchUpForRampControl(voice_select, now);
      } else {
        CatchUpVoice(voice_select, now);
      }
    }
    const uint16_t read = ReadRegister(reg);
    // An 8-bit register answers on the high data port.
    read_latch = IsSixteenBit(reg) ? read : static_cast<uint16_t>(read << 8);
  }
}

uint16_t Gf1::State::ReadRegister(uint8_t reg) const {
  if (IsVoiceRegister(reg)) return voices[voice_select].Read(reg);
  switch (reg) {
    case kActiveVoicesReg:
      return kActiveVoicesReadBits | active_voices_register;
    case kMemoryAddressLowReg:
      return static_cast<uint16_t>(memory_address);
    case kMemoryAddressHighReg:
      return static_cast<uint16_t>(memory_address >> 16);
    case kResetReg:
      return reset;
    default:
      return 0xFF;
  }
}

void Gf1::State::WriteRegister(uint8_t reg, uint16_t value, Time now) {
  if (IsVoiceRegister(reg)) {
    if (!Running()) return;
    CatchUpVoice(voice_select, now);
    voices[voice_select].Write(reg, value);
    ramp_control_holds_until[voice_select] = 0;
    return;
  }
  switch (reg) {
    case kActiveVoicesReg:
      RenderUpTo(now);
      WriteActiveVoices(static_cast<uint8_t>(value), now);
      break;
    case kMemoryAddressLowReg:
      memory_address = (memory_address & ~0xFFFFu) | value;
      break;
    case kMemoryAddressHighReg:
      memory_address =
          (memory_address & 0xFFFFu) | static_cast<uint32_t>(value & kMemoryAddressHighMask) << 16;
      break;
    case kResetReg:
      RenderUpTo(now);
      WriteReset(static_cast<uint8_t>(value));
      break;
    default:
      break;
  }
}

// The high byte completes a register write: an 8-bit register takes it
// alone, a 16-bit one with the low byte written before.
void Gf1::State::WriteDataHigh(uint8_t value, Time now) {
  const uint8_t reg = register_select;
  const uint16_t data = IsSixteenBit(reg) ? static_cast<uint16_t>(data_low | value << 8) : value;
  WriteRegister(reg, data, now);
}

void Gf1::State::WriteMemory(uint8_t value, Time now) {
  // Any voice may be reading that byte. Unheard (in reset, or with the DAC or
  // line out off) the voices only move on and read nothing, so the frames
  // due wait for the next catch-up: a sample upload then costs no mixing.
  if (Running() && Audible()) RenderUpTo(now);
  memory.Write(memory_address, value);
}

void Gf1::State::WriteActiveVoices(uint8_t value, Time now) {
  active_voices_register = value & kActiveVoicesMask;
  const int voices = std::clamp(active_voices_register + 1, kMinVoices, kMaxVoices);
  if (voices == Voices()) return;
  Flush();  // the frames so far belong to the old rate
  clock.SetVoices(voices, now);
  voice_frames.fill(frames_rendered);  // voices that join start level with the rest
  ramp_control_holds_until.fill(0);
  next_frame = clock.BoundaryOf(frames_rendered + 1);
  next_frame_at = next_frame.At();
}

void Gf1::State::WriteReset(uint8_t value) {
  ramp_control_holds_until.fill(0);  // in reset the voices stand still
  if (!(value & kResetRun)) {
    reset = 0;  // reset holds the other bits clear
  } else if (!Running()) {
    reset = kResetRun;  // leaving reset takes only the run bit
  } else {
    reset = value & kResetMask;
  }
}

Time Gf1::PollAnswerChangesAt(const PortPoll& poll, Time now) {
  State& s = *state_;
  const bool card_poll = poll.SelectPort == voice_select_port_ &&
                         poll.IndexPort == base_ + kRegisterSelectPort &&
                         poll.DataPort == data_high_port_;
  // The poll just made left its voice and its register selected for reading.
  if (!card_poll || (poll.SelectValue & kVoiceSelectMask) != s.voice_select ||
      poll.IndexValue != s.register_select || !(poll.IndexValue & kReadRegister))
    return now;
  const uint8_t reg = poll.IndexValue & kRegisterNumberMask;
  // Registers of the whole card change only by writes; in reset the latch
  // keeps its value; a voice the chip does not visit stands still.
  if (!IsVoiceRegister(reg) || !s.Running() || s.voice_select >= s.Voices()) return kNever;
  if (reg != kRampControlReg) return now;
  return s.RampControlChangesAt(s.voice_select, now);
}

bool Gf1::WriteIndexedBytes(const IndexedMemoryPorts& ports, uint32_t address, MemoryBlock block,
                            uint32_t offset, uint32_t count, uint8_t add, Time start, Time access) {
  const auto port = [&](uint16_t offset_in_card) {
    return static_cast<uint16_t>(base_ + offset_in_card);
  };
  if (ports.IndexPort != port(kRegisterSelectPort) || ports.WordPort != port(kDataLowPort) ||
      ports.BytePort != port(kDataHighPort) || ports.DataPort != port(kMemoryPort) ||
      ports.LowIndex != kMemoryAddressLowReg || ports.HighIndex != kMemoryAddressHighReg)
    return false;
  State& s = *state_;
  // Each byte: the low address (its low byte stays in the data latch), the
  // high address, then the byte, written by its fifth access.
  constexpr int kAccessesPerByte = 5;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = address + i;
    s.data_low = static_cast<uint8_t>(at);
    s.memory_address = (at & 0xFFFFu) | ((at >> 16) & kMemoryAddressHighMask) << 16;
    const uint32_t from = offset + i;
    const uint8_t byte = from < block.Size ? block.Base[from] : 0;
    s.WriteMemory(
        static_cast<uint8_t>(byte + add),
        start + (kAccessesPerByte * static_cast<Time>(i) + kAccessesPerByte - 1) * access);
  }
  if (count > 0) s.register_select = kMemoryAddressHighReg;
  return true;
}

// Nothing read here changes with time: the register latch was taken when
// selected, and card memory only changes by writes.
uint8_t Gf1::InOther(uint16_t port, Time /*now*/) {
  State& s = *state_;
  const auto offset = static_cast<uint16_t>(port - base_);
  switch (offset) {
    case kVoiceSelectPort:
      return s.voice_select;
    case kRegisterSelectPort:
      return s.register_select;
    case kDataLowPort:
      return static_cast<uint8_t>(s.read_latch);
    case kMemoryPort:
      return s.memory.Read(s.memory_address);
    default:
      return 0xFF;  // mix control is write only; the rest is not built
  }
}

// Each write first brings up to now the voices whose output it may change.
void Gf1::OutOther(uint16_t port, uint8_t value, Time now) {
  State& s = *state_;
  const auto offset = static_cast<uint16_t>(port - base_);
  switch (offset) {
    case kMixControlPort:
      s.RenderUpTo(now);
      s.mix_control = value;
      break;
    case kRegisterSelectPort:
      s.SelectRegister(value, now);
      break;
    case kDataLowPort:
      s.data_low = value;
      break;
    case kDataHighPort:
      if (!(s.register_select & kReadRegister)) s.WriteDataHigh(value, now);
      break;
    case kMemoryPort:
      s.WriteMemory(value, now);
      break;
    default:
      break;
  }
}

// A 16-bit write to the low data port carries its high byte to the high data
// port, which completes a 16-bit register write.
void Gf1::Out16(uint16_t port, uint16_t value, Time now) {
  Out(port, static_cast<uint8_t>(value), now);
  Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8), now);
}
