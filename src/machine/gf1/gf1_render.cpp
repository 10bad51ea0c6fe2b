// Catch up: the frames the chip has produced since the last access.
#include <algorithm>

#include "machine/gf1/gf1_device.h"
#include "machine/gf1/gf1_mixer.h"

namespace {

// Output held back before it is handed to the host between catch-ups.
constexpr size_t kFlushFrames = 4096;

}  // namespace

void Gf1::State::RenderUpTo(Time now) {
  if (now < next_frame_at) return;
  const uint64_t due = clock.FramesDue(now);
  if (due > frames_rendered) RenderFrames(due - frames_rendered);
  next_frame_at = clock.TimeOfFrame(frames_rendered + 1);
  if (pending.size() >= 2 * kFlushFrames) Flush();
}

void Gf1::State::RenderFrames(uint64_t frames) {
  while (frames > 0) {
    const int block = static_cast<int>(std::min<uint64_t>(frames, gf1::kBlockFrames));
    mix.Clear(block);
    // In reset the chip stands still; with its output gated it runs unheard.
    if (Running()) {
      const bool audible = Audible();
      for (int v = 0; v < Voices(); ++v) {
        if (audible) {
          gf1::MixVoice(voices[v], v, memory.Bytes(), frame_counter, block, mix);
        } else {
          gf1::AdvanceVoice(voices[v], v, frame_counter, block);
        }
      }
      frame_counter += static_cast<uint32_t>(block);
    }
    const size_t at = pending.size();
    pending.resize(at + 2 * static_cast<size_t>(block));
    gf1::ClipFrames(mix, block, pending.data() + at);
    frames_rendered += static_cast<uint64_t>(block);
    frames -= static_cast<uint64_t>(block);
  }
}

void Gf1::State::Flush() {
  if (pending.empty()) return;
  if (hooks)
    hooks->Audio(pending.data(), pending.size() / 2,
                 static_cast<double>(gf1::kVoiceRate) / Voices());
  pending.clear();
}
