// A GF1 on its own, driven through its ports at explicit machine times, with
// the audio it hands over kept.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/gf1/gf1.h"
#include "machine/host_hooks.h"
#include "machine/time.h"

class AudioKeeper : public HostHooks {
 public:
  std::vector<int16_t> Samples;  // interleaved stereo
  std::vector<double> Rates;     // one per hand-over
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override {
    Samples.insert(Samples.end(), stereo, stereo + 2 * frames);
    Rates.push_back(frames_per_second);
  }
  int16_t Left(size_t frame) const { return Samples.at(2 * frame); }
  int16_t Right(size_t frame) const { return Samples.at(2 * frame + 1); }
  size_t Frames() const { return Samples.size() / 2; }
};

class Gf1Fixture {
 public:
  static constexpr uint16_t kBase = 0x240;

  explicit Gf1Fixture(uint32_t memory_kib = 1024) : card(kBase, memory_kib, &audio) {}

  AudioKeeper audio;
  Gf1 card;
  Time now = 0;

  // The machine time at which `frames` frames have been completed, at a voice
  // count that has not changed since time 0.
  static Time TimeOfFrame(uint64_t frames, int voices) {
    const __int128 ticks = static_cast<__int128>(frames) * voices * kSecond;
    return static_cast<Time>((ticks + 617400 - 1) / 617400);
  }

  void Out(uint16_t offset, uint8_t value) { card.Out(kBase + offset, value, now); }
  uint8_t In(uint16_t offset) { return card.In(kBase + offset, now); }
  void Reg8(uint8_t reg, uint8_t value) {
    Out(0x103, reg);
    Out(0x105, value);
  }
  void Reg16(uint8_t reg, uint16_t value) {
    Out(0x103, reg);
    card.Out16(kBase + 0x104, value, now);
  }
  uint8_t Read8(uint8_t reg) {
    Out(0x103, static_cast<uint8_t>(reg | 0x80));
    return In(0x105);
  }
  uint16_t Read16(uint8_t reg) {
    Out(0x103, static_cast<uint8_t>(reg | 0x80));
    return static_cast<uint16_t>(In(0x104) | In(0x105) << 8);
  }
  void Voice(uint8_t voice) { Out(0x102, voice); }
  void SetAddress(uint8_t high_reg, uint32_t fixed_20_9) {
    Reg16(high_reg, static_cast<uint16_t>(fixed_20_9 >> 16));
    Reg16(static_cast<uint8_t>(high_reg + 1), static_cast<uint16_t>(fixed_20_9));
  }
  void Poke(uint32_t address, uint8_t value) {
    Reg16(0x43, static_cast<uint16_t>(address));
    Reg8(0x44, static_cast<uint8_t>(address >> 16));
    Out(0x107, value);
  }
  uint8_t Peek(uint32_t address) {
    Reg16(0x43, static_cast<uint16_t>(address));
    Reg8(0x44, static_cast<uint8_t>(address >> 16));
    return In(0x107);
  }
  // Out of reset with the output on and the line out open, `voices` active.
  void PowerUp(int voices = 14) {
    Reg8(0x4C, 0x01);
    Reg8(0x4C, 0x03);
    Out(0x000, 0x00);
    Reg8(0x0E, static_cast<uint8_t>(0xC0 | (voices - 1)));
  }
  // Moves the clock to the end of frame `frames` (counted from time 0 at the
  // present voice count) and collects the output.
  void RunTo(uint64_t frames) {
    now = TimeOfFrame(frames, card.ActiveVoices());
    card.CatchUp(now);
  }
};
