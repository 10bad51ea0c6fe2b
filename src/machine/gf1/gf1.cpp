/*
 * Sets up the card around a heap-held State, renders it up to a given time and reports on it, the
 * inspection methods reading voices and memory as last rendered.
 */
#include "machine/gf1/gf1.h"

#include "machine/gf1/gf1_device.h"

// state_ is declared before the two pointers into it, so it exists when they are taken.
Gf1::Gf1(uint16_t base, uint32_t memory_kib, HostHooks* hooks)
    : base_(base),
      state_(std::make_unique<State>(base, memory_kib, hooks)),
      voice_select_port_(static_cast<uint16_t>(base + gf1::kVoiceSelectPort)),
      data_high_port_(static_cast<uint16_t>(base + gf1::kDataHighPort)),
      voice_select_(&state_->voice_select),
      read_latch_(&state_->read_latch) {
  static_assert(kVoiceSelectMask == gf1::kVoiceSelectMask);
}

Gf1::~Gf1() = default;

bool Gf1::Claims(uint16_t port) const {
  // A port below base wraps to a large offset and fails both ranges: with base 220h, port 21Fh
  // gives FFFFh.
  const auto offset = static_cast<uint16_t>(port - base_);
  return offset <= 0x00F || (offset >= 0x100 && offset <= 0x10F);
}

void Gf1::CatchUp(Time now) {
  state_->RenderUpTo(now);
  // After rendering, so the new frames leave together with those held back.
  state_->Flush();
}

double Gf1::FramesPerSecond() const {
  return static_cast<double>(gf1::kVoiceRate) / state_->Voices();
}

uint64_t Gf1::FramesRendered() const { return state_->frames_rendered; }

uint64_t Gf1::FramesDueAt(Time t) const { return state_->clock.FramesDue(t); }

uint8_t Gf1::MemoryByte(uint32_t address) const { return state_->memory.Read(address); }

uint16_t Gf1::VoiceVolume(int voice) const {
  // at() throws for a voice outside the array, negative numbers included.
  return static_cast<uint16_t>(state_->voices.at(voice).Volume << gf1::kVolumeShift);
}

uint8_t Gf1::VoiceControl(int voice) const { return state_->voices.at(voice).Control; }

uint8_t Gf1::RampControl(int voice) const { return state_->voices.at(voice).RampControl; }

uint32_t Gf1::VoicePosition(int voice) const { return state_->voices.at(voice).Position; }

int Gf1::ActiveVoices() const { return state_->Voices(); }
