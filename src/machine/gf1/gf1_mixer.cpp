#include "machine/gf1/gf1_mixer.h"

#include <algorithm>
#include <array>

#include "machine/gf1/gf1_memory.h"
#include "machine/gf1/gf1_voice_step.h"

namespace gf1 {
namespace {

// Pan attenuation T[p] in 12-bit volume steps; T[15] mutes the side.
constexpr int kPanMute = -1;
constexpr std::array<int, 16> kPanAttenuation = {0,   32,  64,  96,  128, 144, 192,  224,
                                                 256, 336, 400, 480, 608, 736, 1024, kPanMute};

constexpr int kExponentShift = 8;
constexpr int kMantissaMask = 0xFF;
constexpr int kGainBase = 256;
constexpr int kGainShiftBase = 24;

SideGain SideGainOf(int volume, int attenuation) {
  if (attenuation == kPanMute || volume < attenuation) return SideGain{0, 0};
  const int attenuated = volume - attenuation;
  return SideGain{kGainBase + (attenuated & kMantissaMask),
                  kGainShiftBase - (attenuated >> kExponentShift)};
}

uint32_t WordAddress(uint32_t address) {
  // 16-bit voices count words inside their 256 KiB bank.
  constexpr uint32_t kBankBits = 0xC0000;
  constexpr uint32_t kInBankWords = 0x1FFFF;
  return (address & kBankBits) | ((address & kInBankWords) << 1);
}

int32_t WordAt(const uint8_t* memory, uint32_t address) {
  const uint32_t byte = WordAddress(address);
  return static_cast<int16_t>(memory[byte] | memory[(byte + 1) & kAddressMask] << 8);
}

void AddFrame(int32_t* frame, int32_t sample, const VoiceGains& gains) {
  frame[0] += (sample * gains.Left.Multiplier) >> gains.Left.Shift;
  frame[1] += (sample * gains.Right.Multiplier) >> gains.Right.Shift;
}

bool RampDue(const Voice& voice, uint32_t phase, uint32_t frame) {
  const uint32_t mask = voice.RampIntervalMask();
  return ((frame ^ phase) & mask) == 0;
}

void StepVoice(Voice& voice, uint32_t phase, uint32_t frame, VoiceGains& gains) {
  if (voice.WaveRunning() || (voice.Control & kIrqEnable)) voice.StepWave();
  if (voice.RampRunning() && RampDue(voice, phase, frame)) {
    voice.StepRamp();
    gains = GainsOf(voice.Volume, voice.Pan);
  }
}

// Frames from `frame` on in which the voice only moves its position: no ramp
// update falls due and the wave reaches no boundary.
int QuietFrames(const Voice& voice, uint32_t phase, uint32_t frame) {
  constexpr int kForever = 1 << 30;
  if (voice.Control & kIrqEnable) return 0;
  int64_t quiet = kForever;
  if (voice.RampRunning()) quiet = (phase - frame) & voice.RampIntervalMask();
  const int64_t step = voice.Frequency >> 1;
  if (voice.WaveRunning()) {
    const int64_t room = voice.Control & kDirectionDown
                             ? static_cast<int64_t>(voice.Position) - voice.LoopStart
                             : static_cast<int64_t>(voice.LoopEnd) - voice.Position;
    // A voice already beyond its bound meets it on this frame, at rest too.
    if (room < 0) return 0;
    if (step > 0) quiet = std::min(quiet, room / step);
  }
  return static_cast<int>(quiet);
}

// The common case, kept tight: output at a fixed gain while the position
// moves by its step.
void MixQuietFrames(Voice& voice, const uint8_t* memory, const VoiceGains& gains, int frames,
                    int32_t* mix) {
  if (frames <= 0) return;
  if (!voice.WaveRunning()) {
    const int32_t sample = InterpolatedSample(voice, memory);
    const int32_t left = (sample * gains.Left.Multiplier) >> gains.Left.Shift;
    const int32_t right = (sample * gains.Right.Multiplier) >> gains.Right.Shift;
    for (int i = 0; i < frames; ++i) {
      mix[2 * i] += left;
      mix[2 * i + 1] += right;
    }
    return;
  }
  const int32_t step =
      (voice.Control & kDirectionDown) ? -(voice.Frequency >> 1) : voice.Frequency >> 1;
  for (int i = 0; i < frames; ++i) {
    AddFrame(mix + 2 * i, InterpolatedSample(voice, memory), gains);
    voice.Position = static_cast<uint32_t>(static_cast<int32_t>(voice.Position) + step);
  }
}

}  // namespace

VoiceGains GainsOf(uint16_t volume, uint8_t pan) {
  return VoiceGains{SideGainOf(volume, kPanAttenuation[pan & kPanMask]),
                    SideGainOf(volume, kPanAttenuation[kPanMask - (pan & kPanMask)])};
}

int32_t InterpolatedSample(const Voice& voice, const uint8_t* memory) {
  const uint32_t address = voice.Position >> kFractionBits;
  const int32_t weight = (voice.Position >> 1) & 0xFF;  // the top 8 fraction bits
  if (voice.Control & kWave16Bit) {
    const int32_t a = WordAt(memory, address);
    const int32_t b = WordAt(memory, (address + 1) & kAddressMask);
    return (a * (256 - weight) + b * weight) >> 8;
  }
  const int32_t a = static_cast<int8_t>(memory[address]);
  const int32_t b = static_cast<int8_t>(memory[(address + 1) & kAddressMask]);
  return a * (256 - weight) + b * weight;
}

void MixVoice(Voice& voice, int index, const uint8_t* memory, uint32_t frame_counter, int frames,
              int32_t* mix) {
  // A local copy keeps the state in registers: the sums could alias it.
  Voice local = voice;
  const uint32_t phase = ~static_cast<uint32_t>(index);
  VoiceGains gains = GainsOf(local.Volume, local.Pan);
  int i = 0;
  while (i < frames) {
    const int quiet =
        std::min(frames - i, QuietFrames(local, phase, frame_counter + static_cast<uint32_t>(i)));
    MixQuietFrames(local, memory, gains, quiet, mix + 2 * i);
    i += quiet;
    if (i == frames) break;
    // A frame in which a ramp steps or the wave meets a bound.
    const uint32_t frame = frame_counter + static_cast<uint32_t>(i);
    AddFrame(mix + 2 * i, InterpolatedSample(local, memory), gains);
    StepVoice(local, phase, frame, gains);
    ++i;
  }
  voice = local;
}

void AdvanceVoice(Voice& voice, int index, uint32_t frame_counter, int frames) {
  Voice local = voice;
  const uint32_t phase = ~static_cast<uint32_t>(index);
  VoiceGains gains{};
  for (int i = 0; i < frames; ++i) {
    StepVoice(local, phase, frame_counter + static_cast<uint32_t>(i), gains);
  }
  voice = local;
}

void ClipFrames(const int32_t* mix, int frames, int16_t* out) {
  constexpr int32_t kFullScale = 32767;
  for (int i = 0; i < 2 * frames; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(mix[i], -kFullScale, kFullScale));
  }
}

}  // namespace gf1
