#include "machine/gf1/gf1_mixer.h"

#include <algorithm>
#include <array>

#include "machine/gf1/gf1_memory.h"
#include "machine/gf1/gf1_mix_kernel.h"
#include "machine/gf1/gf1_voice_step.h"

namespace gf1 {
namespace {

// Pan attenuation T[p] in 12-bit volume steps; T[15] mutes the side.
constexpr std::array<int32_t, 16> kPanAttenuation = {
    0, 32, 64, 96, 128, 144, 192, 224, 256, 336, 400, 480, 608, 736, 1024, kMutedSide};

// GainsOf, inline where the mixer needs it: at every ramp step.
inline VoiceGains Gains(uint16_t volume, uint8_t pan) {
  return VoiceGains{SideGainOf(volume, kPanAttenuation[pan & kPanMask]),
                    SideGainOf(volume, kPanAttenuation[kPanMask - (pan & kPanMask)])};
}

void AddSteady(int32_t sample, const VoiceGains& gains, int frames, int32_t* left, int32_t* right) {
  const int32_t l = Scaled(sample, gains.Left);
  const int32_t r = Scaled(sample, gains.Right);
  for (int i = 0; i < frames; ++i) {
    left[i] += l;
    right[i] += r;
  }
}

bool RampDue(const Voice& voice, uint32_t phase, uint32_t frame) {
  const uint32_t mask = voice.RampIntervalMask();
  return ((frame ^ phase) & mask) == 0;
}

void StepVoice(Voice& voice, uint32_t phase, uint32_t frame, VoiceGains& gains) {
  if (voice.WaveRunning() || (voice.Control & kIrqEnable)) voice.StepWave();
  if (voice.RampRunning() && RampDue(voice, phase, frame)) {
    voice.StepRamp();
    gains = Gains(voice.Volume, voice.Pan);
  }
}

// Nothing about the voice changes from frame to frame: no wave, no ramp, no
// IRQ to re-raise.
bool HoldsStill(const Voice& voice) {
  return !voice.WaveRunning() && !voice.RampRunning() && !(voice.Control & kIrqEnable);
}

int32_t StepOf(const Voice& voice) {
  const int32_t step = voice.Frequency >> 1;  // in 1/512 sample, FC/1024 samples
  return (voice.Control & kDirectionDown) ? -step : step;
}

// Frames from `frame` on, up to `most`, in which the voice only moves its
// position: no ramp update falls due and the wave reaches no boundary.
int QuietFrames(const Voice& voice, uint32_t phase, uint32_t frame, int most) {
  if (voice.Control & kIrqEnable) return 0;
  int64_t quiet = most;
  if (voice.RampRunning()) {
    quiet = std::min<int64_t>(quiet, (phase - frame) & voice.RampIntervalMask());
  }
  const int64_t step = voice.Frequency >> 1;
  if (voice.WaveRunning()) {
    const int64_t room = voice.Control & kDirectionDown
                             ? static_cast<int64_t>(voice.Position) - voice.LoopStart
                             : static_cast<int64_t>(voice.LoopEnd) - voice.Position;
    // A voice already beyond its bound meets it on this frame, at rest too.
    if (room < 0) return 0;
    // Divide only when the bound falls inside the stretch (both fit 32 bits).
    if (step > 0 && room < quiet * step) {
      quiet = static_cast<uint32_t>(room) / static_cast<uint32_t>(step);
    }
  }
  return static_cast<int>(quiet);
}

// Frames from now on, up to `most`, in which the ramp updates on every frame
// while the wave meets no bound: each an output, a step of the position and
// a step of the ramp. None while the wave may raise an IRQ.
int RampFrames(const Voice& voice, int most) {
  if (!voice.RampRunning() || voice.RampIntervalMask() != 0 || (voice.Control & kIrqEnable)) {
    return 0;
  }
  if (!voice.WaveRunning()) return most;
  const int64_t room = voice.Control & kDirectionDown
                           ? static_cast<int64_t>(voice.Position) - voice.LoopStart
                           : static_cast<int64_t>(voice.LoopEnd) - voice.Position;
  if (room < 0) return 0;
  const int64_t step = voice.Frequency >> 1;
  return step > 0 ? static_cast<int>(std::min<int64_t>(most, room / step)) : most;
}

// Of `most` frames in which the ramp updates every frame, how many it steps
// in a straight line: each step stays inside the bounds (and so never wraps),
// and the volume of frame i is the first one plus i steps.
int LinearRampFrames(const Voice& voice, int most) {
  const int step = voice.RampRate & kRampStepMask;
  const int low = voice.RampStart << kRampBoundShift;
  const int high = voice.RampEnd << kRampBoundShift;
  const bool down = (voice.RampControl & kDirectionDown) != 0;
  const int room = down ? voice.Volume - low : high - voice.Volume;
  if (room < step) return 0;
  return step == 0 ? most : std::min(most, room / step);
}

// A quiet stretch moves the position by its step each frame; it stays inside
// the bounds, so it neither wraps nor needs the position mask.
void MoveQuietly(Voice& voice, int frames) {
  if (!voice.WaveRunning()) return;
  voice.Position =
      static_cast<uint32_t>(static_cast<int32_t>(voice.Position) + frames * StepOf(voice));
}

// Output at a fixed gain while the position moves by its step.
void MixQuietFrames(Voice& voice, const uint8_t* memory, const VoiceGains& gains, int frames,
                    int32_t* left, int32_t* right) {
  if (gains.Silent()) {
    MoveQuietly(voice, frames);
    return;
  }
  if (!voice.WaveRunning()) {
    AddSteady(InterpolatedSample(voice, memory), gains, frames, left, right);
    return;
  }
  const Stretch stretch{voice.Position, StepOf(voice), frames};
  if (voice.Control & kWave16Bit) {
    AddSixteenBitStretch(memory, stretch, gains, left, right);
  } else {
    AddEightBitStretch(memory, stretch, gains, left, right);
  }
  MoveQuietly(voice, frames);
}

// Output over a straight stretch of a ramp that steps every frame: the gain
// moves each frame, the position by its step while the wave runs.
void MixRampFrames(const Voice& voice, const uint8_t* memory, int frames, int32_t* left,
                   int32_t* right) {
  const int step = voice.RampRate & kRampStepMask;
  const int delta = voice.RampControl & kDirectionDown ? -step : step;
  const Stretch stretch{voice.Position, voice.WaveRunning() ? StepOf(voice) : 0, frames};
  const RampGains ramp{voice.Volume, delta, kPanAttenuation[voice.Pan & kPanMask],
                       kPanAttenuation[kPanMask - (voice.Pan & kPanMask)]};
  if (voice.Control & kWave16Bit) {
    AddSixteenBitRampStretch(memory, stretch, ramp, left, right);
  } else {
    AddEightBitRampStretch(memory, stretch, ramp, left, right);
  }
}

// Walks a voice through `frames` frames: quiet stretches go to `quiet`
// (voice, gains, first frame, count), straight stretches of a ramp that steps
// every frame to `ramp` (voice, first frame, count), each before the voice
// moves over them; each frame in which a ramp meets a bound, steps at a
// slower rate, or the wave meets a bound goes to `edge` (voice, gains,
// frame) before the voice steps. The state is a local copy, kept in
// registers while the sums are written.
template <typename Quiet, typename Ramp, typename Edge>
void WalkVoice(Voice& voice, int index, uint32_t frame_counter, int frames, Quiet quiet, Ramp ramp,
               Edge edge) {
  Voice local = voice;
  const uint32_t phase = ~static_cast<uint32_t>(index);
  VoiceGains gains = Gains(local.Volume, local.Pan);
  int i = 0;
  while (i < frames) {
    // A fast ramp steps on every frame while the wave only moves: in straight
    // stretches, and the step that meets a bound alone.
    if (const int ramping = RampFrames(local, frames - i); ramping > 0) {
      const int straight = LinearRampFrames(local, ramping);
      if (straight > 0) {
        ramp(local, i, straight);
        MoveQuietly(local, straight);
        const int step = local.RampRate & kRampStepMask;
        local.Volume = static_cast<uint16_t>(
            local.Volume + (local.RampControl & kDirectionDown ? -straight : straight) * step);
        i += straight;
      } else {
        edge(local, gains, i);
        MoveQuietly(local, 1);
        local.StepRamp();
        ++i;
      }
      gains = Gains(local.Volume, local.Pan);
      continue;
    }
    const uint32_t frame = frame_counter + static_cast<uint32_t>(i);
    const int run = QuietFrames(local, phase, frame, frames - i);
    if (run > 0) quiet(local, gains, i, run);
    i += run;
    if (i == frames) break;
    edge(local, gains, i);
    StepVoice(local, phase, frame + static_cast<uint32_t>(run), gains);
    ++i;
  }
  voice = local;
}

}  // namespace

VoiceGains GainsOf(uint16_t volume, uint8_t pan) { return Gains(volume, pan); }
int32_t LeftAttenuation(uint8_t pan) { return kPanAttenuation[pan & kPanMask]; }
int32_t RightAttenuation(uint8_t pan) { return kPanAttenuation[kPanMask - (pan & kPanMask)]; }

int32_t InterpolatedSample(const Voice& voice, const uint8_t* memory) {
  const uint32_t address = voice.Position >> kFractionBits;
  const int32_t weight = (voice.Position >> 1) & 0xFF;  // the top 8 fraction bits
  if (voice.Control & kWave16Bit) {
    const int32_t a = SixteenBitWordAt(memory, address);
    const int32_t b = SixteenBitWordAt(memory, (address + 1) & kAddressMask);
    return (a * (256 - weight) + b * weight) >> 8;
  }
  const int32_t a = static_cast<int8_t>(memory[address]);
  const int32_t b = static_cast<int8_t>(memory[(address + 1) & kAddressMask]);
  return a * (256 - weight) + b * weight;
}

void MixVoice(Voice& voice, int index, const uint8_t* memory, uint32_t frame_counter, int frames,
              const VoiceOutput& output) {
  int32_t* left = output.Sums.Left.data() + output.First;
  int32_t* right = output.Sums.Right.data() + output.First;
  if (HoldsStill(voice)) {
    // The same value on every frame, or nothing at all.
    const VoiceGains gains = Gains(voice.Volume, voice.Pan);
    if (gains.Silent()) return;
    const int32_t sample = InterpolatedSample(voice, memory);
    if (output.ToTheClip) {
      output.Sums.SteadyLeft += Scaled(sample, gains.Left);
      output.Sums.SteadyRight += Scaled(sample, gains.Right);
    } else {
      AddSteady(sample, gains, frames, left, right);
    }
    return;
  }
  WalkVoice(
      voice, index, frame_counter, frames,
      [&](Voice& v, const VoiceGains& gains, int first, int count) {
        MixQuietFrames(v, memory, gains, count, left + first, right + first);
      },
      [&](const Voice& v, int first, int count) {
        MixRampFrames(v, memory, count, left + first, right + first);
      },
      [&](const Voice& v, const VoiceGains& gains, int frame) {
        const int32_t sample = InterpolatedSample(v, memory);
        left[frame] += Scaled(sample, gains.Left);
        right[frame] += Scaled(sample, gains.Right);
      });
}

void AdvanceVoice(Voice& voice, int index, uint32_t frame_counter, int frames) {
  if (HoldsStill(voice)) return;
  WalkVoice(
      voice, index, frame_counter, frames,
      [](Voice& v, const VoiceGains&, int, int count) { MoveQuietly(v, count); },
      [](const Voice&, int, int) {}, [](const Voice&, const VoiceGains&, int) {});
}

namespace {

// Of the ramp's updates from now on, how many pass before the first that
// meets a bound and so changes the control byte (it stops, turns, or raises
// its interrupt); -1 where that takes stepping the ramp through (no step, a
// start beyond the bound, a step that wraps the volume, a loop in one
// direction that changes nothing).
int64_t UpdatesBeforeTheBound(const Voice& voice) {
  const uint8_t control = voice.RampControl;
  const bool changes_at_the_bound = !(control & kLoop) || (control & kBidirectional) ||
                                    ((control & kIrqEnable) && !(control & kIrqPending));
  const int step = voice.RampRate & kRampStepMask;
  if (!changes_at_the_bound || step == 0) return -1;
  const int low = voice.RampStart << kRampBoundShift;
  const int high = voice.RampEnd << kRampBoundShift;
  const bool down = (control & kDirectionDown) != 0;
  const int room = down ? voice.Volume - low : high - voice.Volume;
  if (room < 0) return -1;
  const int updates = room / step;
  // The update that meets the bound, unless it wraps past 0 or 4095.
  const int last = down ? voice.Volume - updates * step : voice.Volume + updates * step;
  const bool wraps = down ? last < step : last + step > kVolumeMax;
  return wraps ? -1 : updates;
}

}  // namespace

uint64_t FramesBeforeRampControlChanges(const Voice& voice, int index, uint32_t frame_counter,
                                        uint64_t most) {
  if (!voice.RampRunning()) return most;
  const uint32_t phase = ~static_cast<uint32_t>(index);
  const uint64_t interval = uint64_t{voice.RampIntervalMask()} + 1;
  const uint64_t first = (phase - frame_counter) & voice.RampIntervalMask();
  if (const int64_t updates = UpdatesBeforeTheBound(voice); updates >= 0)
    return std::min(most, first + static_cast<uint64_t>(updates) * interval);
  Voice ramp = voice;
  // The first update, then one every interval, as WalkVoice steps them.
  for (uint64_t frame = first; frame < most; frame += interval) {
    ramp.StepRamp();
    if (ramp.RampControl != voice.RampControl) return frame;
  }
  return most;
}

void ClipFrames(MixSums& sums, int frames, int16_t* out) {
  ClipSums(sums.Left.data(), sums.Right.data(), sums.SteadyLeft, sums.SteadyRight, frames, out);
  sums.SteadyLeft = 0;
  sums.SteadyRight = 0;
}

}  // namespace gf1
