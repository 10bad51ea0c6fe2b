#include "machine/gf1/gf1_mix_kernel.h"

#include <algorithm>

#include "machine/gf1/gf1_memory.h"
#include "machine/gf1/gf1_registers.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARRYTONE_GF1_AVX2 1
#include <immintrin.h>
#endif

namespace gf1 {
namespace {

constexpr int32_t kWeightMask = 0xFF;  // the top 8 of the 9 fraction bits
constexpr int32_t kFullScale = 32767;

int32_t PositionAt(const Stretch& stretch, int frame) {
  return static_cast<int32_t>(stretch.Position) + frame * stretch.Step;
}

// a (256 - w) + b w, as 256 a + (b - a) w.
int32_t Blend(int32_t a, int32_t b, int32_t weight) { return a * 256 + (b - a) * weight; }

int32_t EightBitSampleAt(const uint8_t* memory, int32_t position) {
  const int32_t address = position >> kFractionBits;
  const int32_t weight = (position >> 1) & kWeightMask;
  return Blend(static_cast<int8_t>(memory[address]), static_cast<int8_t>(memory[address + 1]),
               weight);
}

// The gains of a frame: every frame's alike, or a ramp's frame by frame.
const VoiceGains& GainsAt(const VoiceGains& gains, int /*frame*/) { return gains; }
VoiceGains GainsAt(const RampGains& ramp, int frame) { return ramp.At(frame); }

template <typename Gains>
void AddScalar(const uint8_t* memory, const Stretch& stretch, int first, const Gains& gains,
               int32_t* left, int32_t* right) {
  for (int i = first; i < stretch.Frames; ++i) {
    const int32_t sample = EightBitSampleAt(memory, PositionAt(stretch, i));
    const VoiceGains frame = GainsAt(gains, i);
    left[i] += Scaled(sample, frame.Left);
    right[i] += Scaled(sample, frame.Right);
  }
}

template <typename Gains>
void AddSixteenBit(const uint8_t* memory, const Stretch& stretch, const Gains& gains, int32_t* left,
                   int32_t* right) {
  for (int i = 0; i < stretch.Frames; ++i) {
    const int32_t position = PositionAt(stretch, i);
    const auto address = static_cast<uint32_t>(position) >> kFractionBits;
    const int32_t weight = (position >> 1) & kWeightMask;
    const int32_t sample = Blend(SixteenBitWordAt(memory, address),
                                 SixteenBitWordAt(memory, (address + 1) & kAddressMask), weight) >>
                           8;
    const VoiceGains frame = GainsAt(gains, i);
    left[i] += Scaled(sample, frame.Left);
    right[i] += Scaled(sample, frame.Right);
  }
}

#ifdef QUARRYTONE_GF1_AVX2
// The fastest step (in either direction) at which the bytes of eight frames
// always lie within 16: seven steps and the fraction span at most 14 more.
constexpr int32_t kWindowStep = (15 * 512 - 512) / 7;

// Eight frames at a time. Each frame needs its byte and the one after it in
// one lane, each in the high byte of a 16-bit half, so that one multiply-add
// blends them as a (256 - w) + b w: with kWindow (a step up to about two samples a frame, which is
// most notes) one load and a shuffle fetch the eight frames' bytes, else a
// gather does. The mirror behind the address space keeps both reads inside
// the buffer. Returns the frames it did.
// Each side's gain for eight frames at a time, the same for all of them.
struct SteadyLanes {
  __attribute__((target("avx2"))) explicit SteadyLanes(const VoiceGains& gains)
      : left_gain(_mm256_set1_epi32(gains.Left.Multiplier)),
        right_gain(_mm256_set1_epi32(gains.Right.Multiplier)),
        left_shift(_mm_cvtsi32_si128(gains.Left.Shift)),
        right_shift(_mm_cvtsi32_si128(gains.Right.Shift)) {}
  __attribute__((target("avx2"))) __m256i Left(__m256i sample) const {
    return _mm256_sra_epi32(_mm256_mullo_epi32(sample, left_gain), left_shift);
  }
  __attribute__((target("avx2"))) __m256i Right(__m256i sample) const {
    return _mm256_sra_epi32(_mm256_mullo_epi32(sample, right_gain), right_shift);
  }
  void Next() {}
  __m256i left_gain, right_gain;
  __m128i left_shift, right_shift;
};

// A ramp's: each lane's volume, moved on eight frames after each group.
struct RampLanes {
  __attribute__((target("avx2"))) explicit RampLanes(const RampGains& ramp)
      : volume(_mm256_add_epi32(_mm256_set1_epi32(ramp.Volume),
                                _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                   _mm256_set1_epi32(ramp.Delta)))),
        stride(_mm256_set1_epi32(8 * ramp.Delta)),
        left_attenuation(_mm256_set1_epi32(ramp.LeftAttenuation)),
        right_attenuation(_mm256_set1_epi32(ramp.RightAttenuation)) {}
  // SideGainOf in every lane: a shift of its own, and a multiplier of 0
  // where the attenuated volume goes below 0.
  __attribute__((target("avx2"))) __m256i Scale(__m256i sample, __m256i attenuation) const {
    const __m256i attenuated = _mm256_sub_epi32(volume, attenuation);
    const __m256i multiplier =
        _mm256_andnot_si256(_mm256_srai_epi32(attenuated, 31),
                            _mm256_add_epi32(_mm256_and_si256(attenuated, _mm256_set1_epi32(0xFF)),
                                             _mm256_set1_epi32(256)));
    const __m256i shift = _mm256_sub_epi32(_mm256_set1_epi32(24), _mm256_srai_epi32(attenuated, 8));
    return _mm256_srav_epi32(_mm256_mullo_epi32(sample, multiplier), shift);
  }
  __attribute__((target("avx2"))) __m256i Left(__m256i sample) const {
    return Scale(sample, left_attenuation);
  }
  __attribute__((target("avx2"))) __m256i Right(__m256i sample) const {
    return Scale(sample, right_attenuation);
  }
  __attribute__((target("avx2"))) void Next() { volume = _mm256_add_epi32(volume, stride); }
  __m256i volume, stride, left_attenuation, right_attenuation;
};

// The interpolated samples of eight frames at `position` (one lane each),
// `lowest` the lowest of their positions. Each frame needs its byte and the
// one after it in one lane, each in the high byte of a 16-bit half, so that
// one multiply-add blends them as a (256 - w) + b w: with kWindow (a step up
// to about two samples a frame, which is most notes) one load and a shuffle
// fetch the eight frames' bytes, else a gather does. The mirror behind the
// address space keeps both reads inside the buffer.
template <bool kWindow>
__attribute__((target("avx2"))) inline __m256i SamplesOfEight(const uint8_t* memory,
                                                              __m256i position, int32_t lowest) {
  const __m256i address = _mm256_srli_epi32(position, kFractionBits);
  const __m256i weight =
      _mm256_and_si256(_mm256_srli_epi32(position, 1), _mm256_set1_epi32(kWeightMask));
  __m256i pairs;
  if constexpr (kWindow) {
    // Shuffle control per lane: zero, the byte at the index, zero, the one
    // after (the index is added to the second and fourth bytes).
    const int32_t base = lowest >> kFractionBits;
    const __m256i window = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + base)));
    const __m256i index = _mm256_slli_epi32(_mm256_sub_epi32(address, _mm256_set1_epi32(base)), 8);
    const __m256i control = _mm256_add_epi32(_mm256_add_epi32(index, _mm256_slli_epi32(index, 16)),
                                             _mm256_set1_epi32(0x01800080));
    pairs = _mm256_shuffle_epi8(window, control);
  } else {
    // The same for a gathered lane, whose two bytes are its first two.
    const __m256i pair_of_gathered =
        _mm256_setr_epi8(-128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13,
                         -128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13);
    pairs = _mm256_shuffle_epi8(
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(memory), address, 1), pair_of_gathered);
  }
  // The two samples as 16-bit numbers, their weights 256 - w and w.
  const __m256i samples = _mm256_srai_epi16(pairs, 8);
  const __m256i weights = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(weight, 16), weight),
                                           _mm256_set1_epi32(256));
  return _mm256_madd_epi16(samples, weights);
}

// Eight frames at a time, and the last few as eight lanes of which only
// theirs are read or written: the other lanes take the first frame's
// position, so that they read only what it reads. Returns the frames it did:
// all of them.
template <bool kWindow, typename Lanes>
__attribute__((target("avx2"))) int AddEightAtATime(const uint8_t* memory, const Stretch& stretch,
                                                    Lanes gains, int32_t* left, int32_t* right) {
  const int whole = stretch.Frames & ~7;
  const __m256i lane_numbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lanes = _mm256_mullo_epi32(lane_numbers, _mm256_set1_epi32(stretch.Step));
  const __m256i stride = _mm256_set1_epi32(8 * stretch.Step);
  __m256i position =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(stretch.Position)), lanes);
  // The position of the lowest of the eight frames: the first going up, the
  // last going down.
  int32_t lowest = PositionAt(stretch, stretch.Step < 0 ? 7 : 0);
  for (int i = 0; i < whole; i += 8) {
    const __m256i sample = SamplesOfEight<kWindow>(memory, position, lowest);
    auto* l = reinterpret_cast<__m256i*>(left + i);
    auto* r = reinterpret_cast<__m256i*>(right + i);
    _mm256_storeu_si256(l, _mm256_add_epi32(_mm256_loadu_si256(l), gains.Left(sample)));
    _mm256_storeu_si256(r, _mm256_add_epi32(_mm256_loadu_si256(r), gains.Right(sample)));
    gains.Next();
    lowest += 8 * stretch.Step;
    position = _mm256_add_epi32(position, stride);
  }
  const int rest = stretch.Frames - whole;
  if (rest == 0) return whole;
  const __m256i in_stretch = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane_numbers);
  const int32_t first = PositionAt(stretch, whole);
  position = _mm256_blendv_epi8(_mm256_set1_epi32(first), position, in_stretch);
  const __m256i sample = SamplesOfEight<kWindow>(
      memory, position, stretch.Step < 0 ? first + (rest - 1) * stretch.Step : first);
  int* l = left + whole;
  int* r = right + whole;
  _mm256_maskstore_epi32(
      l, in_stretch, _mm256_add_epi32(_mm256_maskload_epi32(l, in_stretch), gains.Left(sample)));
  _mm256_maskstore_epi32(
      r, in_stretch, _mm256_add_epi32(_mm256_maskload_epi32(r, in_stretch), gains.Right(sample)));
  return stretch.Frames;
}

// GCC 12's AVX-512 headers start their broadcasts from a deliberately
// undefined vector, which its own uninitialised-use warning then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // clang has no such warning, and no such report
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The same sixteen frames at a time: two groups of eight, each with its own
// window (or gather) and shuffle, exactly as above. Returns the frames it did.
template <bool kWindow>
__attribute__((target("avx512f,avx512bw"))) int AddSixteenAtATime(const uint8_t* memory,
                                                                  const Stretch& stretch,
                                                                  const VoiceGains& gains,
                                                                  int32_t* left, int32_t* right) {
  const int whole = stretch.Frames & ~15;
  const __m512i lanes =
      _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         _mm512_set1_epi32(stretch.Step));
  const __m512i stride = _mm512_set1_epi32(16 * stretch.Step);
  const __m512i weight_mask = _mm512_set1_epi32(kWeightMask);
  const __m512i left_gain = _mm512_set1_epi32(gains.Left.Multiplier);
  const __m512i right_gain = _mm512_set1_epi32(gains.Right.Multiplier);
  const __m128i left_shift = _mm_cvtsi32_si128(gains.Left.Shift);
  const __m128i right_shift = _mm_cvtsi32_si128(gains.Right.Shift);
  const __m512i full_weight = _mm512_set1_epi32(256);
  const __m512i pair_of_bytes = _mm512_set1_epi32(0x01800080);
  const __m512i pair_of_gathered = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13));
  __m512i position =
      _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(stretch.Position)), lanes);
  // The lowest position of each group of eight: its first going up, its last
  // going down.
  int32_t lowest = PositionAt(stretch, stretch.Step < 0 ? 7 : 0);
  for (int i = 0; i < whole; i += 16) {
    const __m512i address = _mm512_srli_epi32(position, kFractionBits);
    const __m512i weight = _mm512_and_si512(_mm512_srli_epi32(position, 1), weight_mask);
    __m512i pairs;
    if constexpr (kWindow) {
      const int32_t low_base = lowest >> kFractionBits;
      const int32_t high_base = (lowest + 8 * stretch.Step) >> kFractionBits;
      const __m512i window = _mm512_inserti64x4(
          _mm512_castsi256_si512(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + low_base)))),
          _mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + high_base))),
          1);
      const __m512i base =
          _mm512_inserti64x4(_mm512_set1_epi32(low_base), _mm256_set1_epi32(high_base), 1);
      const __m512i index = _mm512_slli_epi32(_mm512_sub_epi32(address, base), 8);
      const __m512i control =
          _mm512_add_epi32(_mm512_add_epi32(index, _mm512_slli_epi32(index, 16)), pair_of_bytes);
      pairs = _mm512_shuffle_epi8(window, control);
      lowest += 16 * stretch.Step;
    } else {
      pairs = _mm512_shuffle_epi8(_mm512_i32gather_epi32(address, memory, 1), pair_of_gathered);
    }
    const __m512i samples = _mm512_srai_epi16(pairs, 8);
    const __m512i weights =
        _mm512_add_epi32(_mm512_sub_epi32(_mm512_slli_epi32(weight, 16), weight), full_weight);
    const __m512i sample = _mm512_madd_epi16(samples, weights);
    int32_t* l = left + i;
    int32_t* r = right + i;
    _mm512_storeu_si512(
        l, _mm512_add_epi32(_mm512_loadu_si512(l),
                            _mm512_sra_epi32(_mm512_mullo_epi32(sample, left_gain), left_shift)));
    _mm512_storeu_si512(
        r, _mm512_add_epi32(_mm512_loadu_si512(r),
                            _mm512_sra_epi32(_mm512_mullo_epi32(sample, right_gain), right_shift)));
    position = _mm512_add_epi32(position, stride);
  }
  return whole;
}
#pragma GCC diagnostic pop

bool HostHasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

// The widest form the host has, then eight at a time for what is left.
int AddEightAtATime(const uint8_t* memory, const Stretch& stretch, const VoiceGains& gains,
                    int32_t* left, int32_t* right) {
  const bool window = stretch.Step <= kWindowStep && stretch.Step >= -kWindowStep;
  int done = 0;
  if (HostHasAvx512()) {
    done = window ? AddSixteenAtATime<true>(memory, stretch, gains, left, right)
                  : AddSixteenAtATime<false>(memory, stretch, gains, left, right);
  }
  const Stretch rest{static_cast<uint32_t>(PositionAt(stretch, done)), stretch.Step,
                     stretch.Frames - done};
  const SteadyLanes lanes(gains);
  return done + (window ? AddEightAtATime<true>(memory, rest, lanes, left + done, right + done)
                        : AddEightAtATime<false>(memory, rest, lanes, left + done, right + done));
}

int AddEightAtATime(const uint8_t* memory, const Stretch& stretch, const RampGains& ramp,
                    int32_t* left, int32_t* right) {
  const bool window = stretch.Step <= kWindowStep && stretch.Step >= -kWindowStep;
  const RampLanes lanes(ramp);
  return window ? AddEightAtATime<true>(memory, stretch, lanes, left, right)
                : AddEightAtATime<false>(memory, stretch, lanes, left, right);
}

// Eight frames at a time: clipped below, interleaved and packed with
// saturation, which clips above. Returns the frames it did.
__attribute__((target("avx2"))) int ClipEightAtATime(int32_t* left, int32_t* right,
                                                     int32_t steady_left, int32_t steady_right,
                                                     int frames, int16_t* out) {
  const int whole = frames & ~7;
  const __m256i floor = _mm256_set1_epi32(-kFullScale);
  const __m256i add_left = _mm256_set1_epi32(steady_left);
  const __m256i add_right = _mm256_set1_epi32(steady_right);
  for (int i = 0; i < whole; i += 8) {
    auto* left_sums = reinterpret_cast<__m256i*>(left + i);
    auto* right_sums = reinterpret_cast<__m256i*>(right + i);
    const __m256i l =
        _mm256_max_epi32(_mm256_add_epi32(_mm256_loadu_si256(left_sums), add_left), floor);
    const __m256i r =
        _mm256_max_epi32(_mm256_add_epi32(_mm256_loadu_si256(right_sums), add_right), floor);
    _mm256_storeu_si256(left_sums, _mm256_setzero_si256());
    _mm256_storeu_si256(right_sums, _mm256_setzero_si256());
    // Within each half: l0 r0 l1 r1 and l2 r2 l3 r3, packed in that order.
    const __m256i packed =
        _mm256_packs_epi32(_mm256_unpacklo_epi32(l, r), _mm256_unpackhi_epi32(l, r));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
  }
  return whole;
}

bool HostHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// The vector form where the host has it, then the portable one for the rest.
template <typename Gains>
void AddEightBit(const uint8_t* memory, const Stretch& stretch, const Gains& gains, int32_t* left,
                 int32_t* right) {
  int done = 0;
#ifdef QUARRYTONE_GF1_AVX2
  if (HostHasAvx2()) done = AddEightAtATime(memory, stretch, gains, left, right);
#endif
  AddScalar(memory, stretch, done, gains, left, right);
}

}  // namespace

void AddEightBitStretchScalar(const uint8_t* memory, const Stretch& stretch,
                              const VoiceGains& gains, int32_t* left, int32_t* right) {
  AddScalar(memory, stretch, 0, gains, left, right);
}

void AddEightBitStretch(const uint8_t* memory, const Stretch& stretch, const VoiceGains& gains,
                        int32_t* left, int32_t* right) {
  AddEightBit(memory, stretch, gains, left, right);
}

void AddSixteenBitStretch(const uint8_t* memory, const Stretch& stretch, const VoiceGains& gains,
                          int32_t* left, int32_t* right) {
  AddSixteenBit(memory, stretch, gains, left, right);
}

void AddEightBitRampStretchScalar(const uint8_t* memory, const Stretch& stretch,
                                  const RampGains& ramp, int32_t* left, int32_t* right) {
  AddScalar(memory, stretch, 0, ramp, left, right);
}

void AddEightBitRampStretch(const uint8_t* memory, const Stretch& stretch, const RampGains& ramp,
                            int32_t* left, int32_t* right) {
  AddEightBit(memory, stretch, ramp, left, right);
}

void AddSixteenBitRampStretch(const uint8_t* memory, const Stretch& stretch, const RampGains& ramp,
                              int32_t* left, int32_t* right) {
  AddSixteenBit(memory, stretch, ramp, left, right);
}

void ClipSums(int32_t* left, int32_t* right, int32_t steady_left, int32_t steady_right, int frames,
              int16_t* out) {
  int done = 0;
#ifdef QUARRYTONE_GF1_AVX2
  if (HostHasAvx2()) done = ClipEightAtATime(left, right, steady_left, steady_right, frames, out);
#endif
  for (int i = done; i < frames; ++i) {
    out[2 * i] = static_cast<int16_t>(std::clamp(left[i] + steady_left, -kFullScale, kFullScale));
    out[2 * i + 1] =
        static_cast<int16_t>(std::clamp(right[i] + steady_right, -kFullScale, kFullScale));
    left[i] = 0;
    right[i] = 0;
  }
}

}  // namespace gf1
